#pragma once
// The one time limit of a server connection. While a deadline is set, the socket
// is closed when it passes, which ends whatever the connection waits for with an
// error. The connection sets it for reading each request's header (which also
// bounds how long an idle connection waits for its next request) and for the
// short read of what a client still sends once the connection is given up; an
// answer, an event stream or a tunnel runs with none.
//
// One timer per connection moves along with the deadline instead of a timer being
// set and cancelled for every request: the timer is re-armed when it fires, and
// early only when a deadline comes sooner than the timer.
#include "http/beast.hpp"

#include <chrono>
#include <memory>

namespace vyn::http {

class ConnectionDeadline {
  public:
    using Clock = std::chrono::steady_clock;
    explicit ConnectionDeadline(tcp::socket& socket);
    ~ConnectionDeadline();
    ConnectionDeadline(const ConnectionDeadline&) = delete;
    ConnectionDeadline& operator=(const ConnectionDeadline&) = delete;

    // The limit runs from now. Zero, or a year or more, is no limit.
    void expireIn(Clock::duration limit);
    // No limit until the next expireIn().
    void clear();
    // The socket was closed because a deadline passed.
    bool expired() const { return state_->expired; }

  private:
    struct State {
        State(tcp::socket& s) : socket(s), timer(s.get_executor()) {}
        tcp::socket& socket;
        asio::steady_timer timer;
        Clock::duration pace{};
        Clock::time_point deadline;
        unsigned wait = 0; // which wait of the timer is the current one
        bool awaiting = false;
        bool armed = false;
        bool stopped = false;
        bool expired = false;
    };
    static void arm(const std::shared_ptr<State>& state, Clock::time_point at);

    std::shared_ptr<State> state_;
};

} // namespace vyn::http
