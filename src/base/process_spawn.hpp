#pragma once
// Starting a child process and collecting it after it has been killed.
#include <sys/types.h>

#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace vyn::base {

struct SpawnRequest {
    std::string program;                // the file executed
    std::vector<std::string> arguments; // argv, starting with argv[0]
    std::string workingDirectory;       // the child's working directory; empty: ours
    // NAME=value entries, exactly as the child gets them; none: our own environment.
    std::optional<std::vector<std::string>> environment;
    int outputFd = -1; // becomes the child's stdout; -1: the null device
    // The child's stderr: where its stdout goes, or else ours.
    bool errorsToOutput = true;
};

// Starts the process without waiting for it. Its standard input is the null device,
// it stays in this process group, and it inherits no other descriptor of ours.
// On failure returns the operating system's error and leaves `pid` untouched.
std::error_code spawnProcess(const SpawnRequest& request, pid_t& pid);

// Collects the exit status of a child that has been sent a kill signal, on a thread
// of its own so the caller never waits; no zombie is left behind.
void reapInBackground(pid_t pid);

} // namespace vyn::base
