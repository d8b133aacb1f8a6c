#pragma once
// An HTTP/1.1 server over an existing listener: one coroutine per connection,
// keep-alive, a time limit on reading each request's header (which also bounds how
// long an idle connection waits for its next request) and no other time limit.
#include "http/exchange.hpp"

#include <chrono>
#include <memory>
#include <vector>

namespace vyn::http {

class OpenConnections;

struct ServerOptions {
    std::chrono::steady_clock::duration headerTimeout = std::chrono::seconds(20);
    std::size_t headerLimit = 1 << 20; // larger headers get 431
    // Keeps the open connections, bounded per peer address, where they may have to be
    // cut off later; none: nothing is kept and no bound applies.
    std::shared_ptr<OpenConnections> connections{};
    // The event loops that serve the accepted connections, taken in turn; none: the
    // listener's own loop.
    std::vector<asio::any_io_executor> loops;
};

class Server {
  public:
    Server(tcp::acceptor acceptor, Handler handler, ServerOptions options = {});
    ~Server();
    // Starts accepting on the acceptor's executor; returns at once.
    void start();
    // Closes the listener: once this returns, no connection is accepted any more.
    // Connections already accepted go on being served. Waits for the listener's
    // loop when called from another thread, so that loop must be running.
    void close();
    tcp::endpoint localEndpoint() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace vyn::http
