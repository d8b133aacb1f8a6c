#pragma once
// Noticing that a child process has ended, without a thread that waits or polls:
// a descriptor that becomes readable when the child ends, for an event loop to
// wait on (a pidfd on Linux, a kqueue with the child's exit event on macOS).
#include <sys/types.h>

#include <string>
#include <system_error>

namespace vyn {

// The descriptor for `pid`, a child of this process that nobody has reaped yet (it
// may have ended already). The caller owns and closes it. ESRCH: the child has
// already ended and can't be watched any more (macOS); collect it now.
std::error_code childExitDescriptor(pid_t pid, int& fd);

// Collects the ended child's status without waiting; false when it has not ended
// or was already collected.
bool collectExitStatus(pid_t pid, int& status);

// "exit status N" or "signal N (name)", from a status that waitpid gave.
std::string describeExit(int status);

} // namespace vyn
