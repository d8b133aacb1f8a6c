#include "lan/program_output.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

extern char** environ;

namespace vyn {
namespace {

constexpr std::size_t kOutputLimit = 64 * 1024;

pid_t waitFor(pid_t child, int& status) {
    pid_t done;
    do {
        done = ::waitpid(child, &status, 0);
    } while (done < 0 && errno == EINTR);
    return done;
}

} // namespace

std::optional<std::string> programOutput(const std::vector<std::string>& argv) {
    if (argv.empty()) return std::nullopt;
    std::array<int, 2> pipeEnds{};
    if (::pipe(pipeEnds.data()) != 0) return std::nullopt;
    // The read end must not leak into the child, or it would never see end of file.
    ::fcntl(pipeEnds[0], F_SETFD, FD_CLOEXEC);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    pid_t child = 0;
    const int spawned =
        ::posix_spawn(&child, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        return std::nullopt;
    }

    std::string output;
    std::array<char, 4096> chunk{};
    for (;;) {
        const ssize_t n = ::read(pipeEnds[0], chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Past the limit the rest is drained, so the program is never left blocked.
        if (output.size() < kOutputLimit)
            output.append(chunk.data(), std::min<std::size_t>(static_cast<std::size_t>(n),
                                                              kOutputLimit - output.size()));
    }
    ::close(pipeEnds[0]);

    int status = 0;
    if (waitFor(child, status) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

} // namespace vyn
