#pragma once
// The one time limit of a server connection. While a deadline is set, the socket
// is closed when it passes, which ends whatever the connection waits for with an
// error. The connection sets it for reading each request's header (which also
// bounds how long an idle connection waits for its next request) and for the
// short read of what a client still sends once the connection is given up; an
// answer, an event stream or a tunnel runs with none.
//
// A watchdog coroutine on the connection's executor keeps one timer. While no
// deadline is set it wakes once per `pace` (the header limit), so setting a
// deadline of one pace or more never moves the timer: a request costs no timer
// operation. Only a shorter deadline re-arms it.
#include "http/beast.hpp"

#include <chrono>
#include <memory>

namespace vyn::http {

class ConnectionDeadline {
  public:
    using Clock = std::chrono::steady_clock;
    // Starts the watchdog on `socket`'s executor, which must be the connection's.
    ConnectionDeadline(tcp::socket& socket, Clock::duration pace);
    // Stops the watchdog; it never touches the socket after this.
    ~ConnectionDeadline();
    ConnectionDeadline(const ConnectionDeadline&) = delete;
    ConnectionDeadline& operator=(const ConnectionDeadline&) = delete;

    // The limit runs from now. Zero, or a year or more, is no limit.
    void expireIn(Clock::duration limit);
    // No limit until the next expireIn().
    void clear();
    // The socket was closed because a deadline passed.
    bool expired() const;

    struct State;

  private:
    std::shared_ptr<State> state_;
};

} // namespace vyn::http
