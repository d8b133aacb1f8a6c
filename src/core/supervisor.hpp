#pragma once
// The back-end process: its private port, start, stop, readiness, and the probe
// that tells whether an address already serves a running launcher.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace vyn {
inline constexpr int kFallbackPrivatePort = 47901;

int internalPort();
// Starts the back-end; nullopt on success, else the text to show the user.
std::optional<std::string> startServer(int port, std::int64_t publicPort);
// Kills the back-end if one runs; a back-end stopped this way is never restarted.
void stopServer();
// The stop at quit: stopServer, after which no back-end starts any more, not even
// a restart already on its way.
void stopServerForGood();
// Whether stopServerForGood has run.
bool serverStoppedForGood();
// The process of the running back-end, if one is recorded.
std::optional<pid_t> runningServerPid();
// Clears the record of a back-end that has ended by itself; false when `pid` is not
// the recorded back-end any more (stopServer got there first).
bool forgetEndedServer(pid_t pid);
bool isOurServer(const std::string& baseURL);
} // namespace vyn
