// A pidfd: readable once the process has ended.
#include "core/child_exit.hpp"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#ifndef SYS_pidfd_open
#define SYS_pidfd_open 434
#endif

namespace vyn {

std::error_code childExitDescriptor(pid_t pid, int& fd) {
    // Close-on-exec, as every descriptor the back-end must not inherit.
    const long made = ::syscall(SYS_pidfd_open, pid, 0);
    if (made < 0) return {errno, std::generic_category()};
    fd = static_cast<int>(made);
    return {};
}

} // namespace vyn
