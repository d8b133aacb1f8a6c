#pragma once
// A launcher started headless on a port the system picks, with the stand-in back-end's test
// endpoints, in a temporary user folder, and awaited until it says where it runs.
#include "support/launcher_process.hpp"
#include "support/loopback_client.hpp"
#include "support/standin_reports.hpp"
#include "support/temp_dir.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace vyn::test {

// How long a launcher may take to say it runs: the back-end's start and the
// launcher's first readiness polls, with room for a loaded machine.
inline constexpr std::chrono::milliseconds kStartLimit{20000};
// Well below the back-end's 40 s readiness limit: a start that ends within it waited
// on nothing slow.
inline constexpr std::chrono::milliseconds kQuickEnd{15000};

// The line a headless launcher prints once it serves.
std::string runningLine(unsigned short port);

class RunningLauncher {
  public:
    // `options` may leave out the user folder (a temporary one is made) and the port
    // (the system picks one, read from the printed line); the stand-in's test endpoints
    // are always on.
    explicit RunningLauncher(LaunchOptions options = {});

    // False when the launcher did not start or did not print its line in time; the
    // test failure has then been recorded.
    bool ok() const { return ok_; }
    unsigned short port() const { return port_; }
    std::filesystem::path userDir() const { return options_.userDir; }
    std::filesystem::path journalPath() const { return userDir() / "jurnal.txt"; }
    std::filesystem::path serverLogPath() const { return userDir() / "server.log"; }
    LauncherProcess& process() { return *process_; }

    // What the back-end says about itself, asked through the front gate.
    std::optional<BackendInfo> backendInfo();

  private:
    std::optional<TempDir> ownUserDir_;
    LaunchOptions options_;
    std::optional<LauncherProcess> process_;
    unsigned short port_ = 0;
    bool ok_ = false;
};

} // namespace vyn::test
