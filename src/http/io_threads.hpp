#pragma once
// The event loops that serve the launcher's listeners, on background threads.
#include "http/beast.hpp"

#include <memory>
#include <thread>
#include <vector>

namespace vyn::http {

class IoThreads {
  public:
    // Each loop runs on one thread of its own. A connection lives on one loop, so it
    // needs no strand and its completions never change threads; several loops let
    // several connections be served at once, each paying nothing for the others.
    // (One loop shared by several threads costs more per request in locking and
    // cross-thread wake-ups than the second thread gains.)
    explicit IoThreads(unsigned loops = 1);
    ~IoThreads(); // stops the loops and joins
    // Stops the loops and joins their threads, all but the calling one's, which ends once
    // its handler returns. Again, it does nothing more.
    void stop();
    IoThreads(const IoThreads&) = delete;
    IoThreads& operator=(const IoThreads&) = delete;

    // The first loop: listeners, timers and work that is not tied to a connection.
    asio::io_context& context() { return *loops_.front().context; }
    // Every loop, for spreading connections over them.
    std::vector<asio::any_io_executor> executors() const;

  private:
    struct Loop {
        std::unique_ptr<asio::io_context> context;
        std::unique_ptr<asio::executor_work_guard<asio::io_context::executor_type>> work;
    };
    std::vector<Loop> loops_;
    std::vector<std::thread> threads_;
};

} // namespace vyn::http
