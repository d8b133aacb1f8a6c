#include "core/child_exit.hpp"

#include <sys/wait.h>

#include <cerrno>
#include <cstring>

namespace vyn {

bool collectExitStatus(pid_t pid, int& status) {
    pid_t got = 0;
    while ((got = ::waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    return got == pid;
}

std::string describeExit(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* name = ::strsignal(signal);
        return "signal " + std::to_string(signal) +
               (name != nullptr ? " (" + std::string(name) + ")" : std::string());
    }
    return "status " + std::to_string(status);
}

} // namespace vyn
