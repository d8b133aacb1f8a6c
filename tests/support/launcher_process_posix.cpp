#include "support/launcher_process.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <thread>

extern char** environ;

namespace vyn::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The launcher's own settings and the stand-in's switches come only from the test.
bool inheritable(std::string_view entry) {
    return !entry.starts_with("VYN_");
}

std::vector<std::string> environmentFor(const LaunchOptions& options) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (inheritable(*entry)) env.emplace_back(*entry);
    env.push_back("VYN_USERDIR=" + options.userDir);
    env.push_back("VYN_RESOURCES=" +
                  (options.resources.empty() ? std::string(VYN_STANDIN_DIR) : options.resources));
    if (options.port) env.push_back("VYN_PORT=" + *options.port);
    if (options.headless) env.push_back("VYN_NOUI=1");
    for (const auto& [name, value] : options.env)
        env.push_back(name + "=" + value);
    return env;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

} // namespace

std::optional<LauncherProcess> LauncherProcess::start(const LaunchOptions& options) {
    std::vector<std::string> args{VYN_LAUNCHER_BINARY};
    args.insert(args.end(), options.args.begin(), options.args.end());
    std::vector<std::string> env = environmentFor(options);
    // Everything the child needs is made before the fork: after it, the child calls
    // only what is safe there.
    std::vector<char*> argv = pointersTo(args);
    std::vector<char*> envp = pointersTo(env);
    const char* workingDir = options.workingDir.empty() ? nullptr : options.workingDir.c_str();

    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return std::nullopt;
    }
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        ::close(out[0]);
        ::close(out[1]);
        return std::nullopt;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (devNull < 0 || ::dup2(devNull, 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(err[1], 2) < 0)
            ::_exit(126);
        if (workingDir != nullptr && ::chdir(workingDir) != 0) ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        ::close(out[0]);
        ::close(err[0]);
        return std::nullopt;
    }
    // Also here, so the group exists before anything is sent to it.
    ::setpgid(pid, pid);
    ::fcntl(out[0], F_SETFL, ::fcntl(out[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(err[0], F_SETFL, ::fcntl(err[0], F_GETFL) | O_NONBLOCK);
    return LauncherProcess(pid, out[0], err[0]);
}

LauncherProcess::LauncherProcess(LauncherProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), out_(std::exchange(other.out_, -1)),
      err_(std::exchange(other.err_, -1)), stdout_(std::move(other.stdout_)),
      stdoutRead_(other.stdoutRead_), stderr_(std::move(other.stderr_)), ending_(other.ending_),
      reaped_(std::exchange(other.reaped_, true)) {}

LauncherProcess::~LauncherProcess() {
    kill();
    closePipes();
}

void LauncherProcess::pump(milliseconds wait) {
    pollfd fds[2];
    nfds_t count = 0;
    for (int fd : {out_, err_})
        if (fd >= 0) fds[count++] = pollfd{fd, POLLIN, 0};
    if (count == 0) {
        std::this_thread::sleep_for(wait);
        return;
    }
    if (::poll(fds, count, static_cast<int>(wait.count())) <= 0) return;
    for (nfds_t i = 0; i < count; ++i) {
        if (fds[i].revents == 0) continue;
        int& fd = fds[i].fd == out_ ? out_ : err_;
        std::string& text = fds[i].fd == out_ ? stdout_ : stderr_;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                text.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n == 0 || errno != EAGAIN) {
                ::close(fd);
                fd = -1;
            }
            break;
        }
    }
}

std::optional<std::string> LauncherProcess::readStdoutLine(milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        const auto end = stdout_.find('\n', stdoutRead_);
        if (end != std::string::npos) {
            std::string line = stdout_.substr(stdoutRead_, end - stdoutRead_);
            stdoutRead_ = end + 1;
            return line;
        }
        if (out_ < 0 || Clock::now() >= deadline) return std::nullopt;
        pump(milliseconds(std::min(remainingMs(deadline), 50)));
    }
}

bool LauncherProcess::ended() {
    if (ending_) return true;
    if (pid_ <= 0) return false;
    siginfo_t info{};
    // Looked at without reaping: until the launcher is reaped its process id, and so
    // its group's id, can't be reused, and what is left of the group can be killed.
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid != pid_)
        return false;
    Ending ending;
    if (info.si_code == CLD_EXITED)
        ending.exitStatus = info.si_status;
    else
        ending.signal = info.si_status;
    ending_ = ending;
    return true;
}

std::optional<Ending> LauncherProcess::waitForEnd(milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!ended()) {
        if (Clock::now() >= deadline) return std::nullopt;
        pump(milliseconds(std::min(remainingMs(deadline), 20)));
    }
    // Whatever it wrote last; the pipes close once the group is gone.
    const auto drainDeadline = Clock::now() + milliseconds(1000);
    while ((out_ >= 0 || err_ >= 0) && Clock::now() < drainDeadline)
        pump(milliseconds(std::min(remainingMs(drainDeadline), 50)));
    return ending_;
}

const std::string& LauncherProcess::stdoutText() {
    pump(milliseconds(0));
    return stdout_;
}

const std::string& LauncherProcess::stderrText() {
    pump(milliseconds(0));
    return stderr_;
}

void LauncherProcess::kill() {
    if (pid_ <= 0 || reaped_) return;
    ::kill(-pid_, SIGKILL);
    if (!ended()) ::kill(pid_, SIGKILL); // in case it never got its own group
    // SIGKILL can't be caught; the bound only guards against a stuck kernel.
    const auto deadline = Clock::now() + milliseconds(10000);
    while (!ended() && Clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(5));
    if (ended()) {
        ::waitpid(pid_, nullptr, 0);
        reaped_ = true;
    }
}

void LauncherProcess::closePipes() {
    for (int* fd : {&out_, &err_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

} // namespace vyn::test
