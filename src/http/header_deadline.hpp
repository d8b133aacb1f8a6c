#pragma once
// The time limit on reading a request's header, which also bounds how long an idle
// connection waits for its next request. One timer per connection moves along
// with the deadline instead of a timer being set and cancelled for every request:
// the timer is re-armed only when it fires.
#include "http/beast.hpp"

#include <chrono>
#include <memory>

namespace vyn::http {

class HeaderDeadline {
  public:
    using Clock = std::chrono::steady_clock;
    // When the limit passes while a header is awaited, `socket` is closed, which
    // ends the read with an error.
    HeaderDeadline(tcp::socket& socket, Clock::duration limit);
    ~HeaderDeadline();
    HeaderDeadline(const HeaderDeadline&) = delete;
    HeaderDeadline& operator=(const HeaderDeadline&) = delete;

    void awaitHeader(); // the limit runs from now
    void headerRead();  // no limit until the next awaitHeader()
    bool expired() const { return state_ && state_->expired; }

  private:
    struct State {
        State(tcp::socket& s, Clock::duration l) : socket(s), limit(l), timer(s.get_executor()) {}
        tcp::socket& socket;
        Clock::duration limit;
        asio::steady_timer timer;
        Clock::time_point deadline;
        bool awaiting = false;
        bool armed = false;
        bool stopped = false;
        bool expired = false;
    };
    static void arm(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
};

} // namespace vyn::http
