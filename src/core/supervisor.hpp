#pragma once
// The back-end process: its private port, start, stop, readiness, and the probe
// that tells whether an address already serves a running launcher.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace vyn {
inline constexpr int kFallbackPrivatePort = 47901;

int internalPort();
// Starts the back-end; nullopt on success, else the text to show the user.
std::optional<std::string> startServer(int port, std::int64_t publicPort);
void stopServer();
bool appReady(const std::string& backendBaseURL, std::chrono::steady_clock::duration limit);
bool isOurServer(const std::string& baseURL);
} // namespace vyn
