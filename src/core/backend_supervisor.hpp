#pragma once
// Keeps the back-end running: starts it, waits until it answers as the application
// or ends, and starts it again on the same private port with the same environment
// when it ends by itself while the application runs.
#include "core/supervisor.hpp"
#include "http/beast.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vyn {

struct BackendSupervision {
    int privatePort = 0;
    std::int64_t publicPort = 0;
    std::chrono::steady_clock::duration readyLimit = std::chrono::seconds(40);
    // How many restarts one window of time allows; one more ending gives up.
    int restartsPerWindow = 3;
    std::chrono::steady_clock::duration restartWindow = std::chrono::minutes(1);
};

struct BackendStart {
    std::optional<std::string> error; // could not be started: the text for the user
    bool ready = false;               // answers as the application
};

struct SupervisorState;

class BackendSupervisor {
  public:
    // Works on `loop`. `giveUp` runs there when a back-end that ended could not be
    // brought back (too many endings, or a restart that never became ready); the
    // back-end has then been stopped.
    BackendSupervisor(asio::io_context& loop, BackendSupervision settings,
                      std::function<void()> giveUp);

    // Starts the back-end and returns at once. `firstStart` runs once, on the loop, when
    // the start is decided: it answers as the application, it ends (decided at once), the
    // limit passes, or it could not be started. From a ready start on, the back-end is
    // supervised.
    void start(std::function<void(BackendStart)> firstStart);
    // The same, with the calling thread, which must not be the loop's, blocked until the
    // start is decided.
    BackendStart startAndAwaitReady();

  private:
    std::shared_ptr<SupervisorState> state_;
};

// Between two readiness requests.
inline constexpr std::chrono::milliseconds kReadyPause{150};

// One readiness request: whether the back-end answers GET /api/state, sent with the
// launch token, with a Server header that begins with "VYNInvoice".
asio::awaitable<bool> answersAsApplication(std::string backendBaseURL);

} // namespace vyn
