#include "lan/program_output.hpp"

#include "base/process_spawn.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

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
    // The child gets the write end as its stdout only (the spawner closes every other
    // descriptor); the read end must not leak into other children, or they would
    // hold it open.
    ::fcntl(pipeEnds[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(pipeEnds[1], F_SETFD, FD_CLOEXEC);

    base::SpawnRequest request;
    request.program = argv[0];
    request.arguments = argv;
    request.outputFd = pipeEnds[1];
    request.errorsToOutput = false;
    pid_t child = 0;
    const std::error_code spawned = base::spawnProcess(request, child);
    ::close(pipeEnds[1]);
    if (spawned) {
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
