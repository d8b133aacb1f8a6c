#pragma once
// The launcher binary run as a child of the test, in a process group of its own so
// that the back-end it starts (which stays in the launcher's group) goes down with
// it. Its standard output and error are captured; every wait is bounded; whatever
// is left of the group is killed when the object goes, also when a test fails.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vyn::test {

struct LaunchOptions {
    std::string userDir{};             // VYN_USERDIR
    std::string resources{};           // VYN_RESOURCES; the stand-in back-end when empty
    std::optional<std::string> port{}; // VYN_PORT; left unset when absent
    bool headless = true;              // VYN_NOUI=1
    std::vector<std::string> args{};   // after the program's name
    std::vector<std::pair<std::string, std::string>> env{}; // on top of the test's own
    std::string workingDir{};                               // the test's own when empty
};

// How a process ended: its exit status, or the signal that ended it.
struct Ending {
    int exitStatus = -1; // -1 when a signal ended it
    int signal = 0;
};

class LauncherProcess {
  public:
    // Starts the launcher; nullopt, with a test failure recorded, when it can't.
    static std::optional<LauncherProcess> start(const LaunchOptions& options);

    LauncherProcess(LauncherProcess&& other) noexcept;
    LauncherProcess& operator=(LauncherProcess&&) = delete;
    LauncherProcess(const LauncherProcess&) = delete;
    ~LauncherProcess();

    pid_t pid() const { return pid_; }
    // The next line of standard output without its line feed; nullopt when none is
    // complete within `limit` or the output ends first.
    std::optional<std::string> readStdoutLine(std::chrono::milliseconds limit);
    // Waits for the launcher to end; nullopt when it still runs after `limit`. What is
    // left of its process group lives on until kill() or the object's end, so a test
    // can see whether the launcher stopped its back-end itself.
    std::optional<Ending> waitForEnd(std::chrono::milliseconds limit);
    // Everything written so far.
    const std::string& stdoutText();
    const std::string& stderrText();
    // Kills the launcher and every process of its group, and reaps the launcher.
    void kill();

  private:
    LauncherProcess(pid_t pid, int out, int err) : pid_(pid), out_(out), err_(err) {}
    void pump(std::chrono::milliseconds wait);
    bool ended(); // without reaping
    void closePipes();

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string stdout_;
    std::size_t stdoutRead_ = 0;
    std::string stderr_;
    std::optional<Ending> ending_;
    bool reaped_ = false;
};

} // namespace vyn::test
