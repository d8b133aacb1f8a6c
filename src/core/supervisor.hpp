#pragma once
// The back-end process: its private port, start, stop, readiness, and the probe
// that tells whether an address already serves a running launcher.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vyn {
inline constexpr int kFallbackPrivatePort = 47901;

int internalPort();
// Starts the back-end; nullopt on success, else the text to show the user.
std::optional<std::string> startServer(int port, std::int64_t publicPort);
void stopServer();
// How the readiness wait lets a pause pass; `waited` is the time since the wait began.
using ReadyPause =
    std::function<void(std::chrono::milliseconds waited, std::chrono::milliseconds pause)>;
bool appReady(const std::string& backendBaseURL, std::chrono::steady_clock::duration limit,
              const ReadyPause& pause = {});
bool isOurServer(const std::string& baseURL);
} // namespace vyn
