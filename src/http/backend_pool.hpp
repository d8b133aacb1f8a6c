#pragma once
// Keep-alive connections to the proxy's back-end, and the pool that keeps the idle
// ones between requests.
#include "http/exchange.hpp"

#include <boost/system/result.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vyn::http {

struct BackendConnection {
    explicit BackendConnection(const asio::any_io_executor& executor) : socket(executor) {}
    tcp::socket socket;
    beast::flat_buffer buffer;         // bytes read from the back-end, not yet relayed
    BodyProgress::ChunkSink chunkSink; // collects the decoded bytes of a chunked answer
    std::string chunkBytes;
};

// Opens a connection to `target`; a refusal comes back at once.
asio::awaitable<boost::system::result<std::unique_ptr<BackendConnection>>>
connectBackend(const tcp::endpoint& target);

class BackendPool {
  public:
    explicit BackendPool(std::size_t maxIdle);
    // The most recently used idle connection of the event loop `loop`, or null: a
    // connection of another loop would have every completion cross threads. A
    // connection with anything to read (the back-end closed it, or sent bytes that
    // belong to no request) is closed, never used: those bytes would be taken for
    // the answer to the next request.
    std::unique_ptr<BackendConnection> take(const asio::execution_context& loop);
    // Keeps a connection that has finished an exchange cleanly.
    void give(std::unique_ptr<BackendConnection> connection);

    // The idle connections, shared with the event loops whose sockets they hold: a
    // loop that shuts down closes its own while it still can, even if the pool
    // outlives it.
    struct Idle {
        std::mutex mutex; // held only to push or pop, never across a wait
        std::vector<std::unique_ptr<BackendConnection>> connections;
        std::vector<const asio::execution_context*> loopsTold;
    };

  private:
    std::shared_ptr<Idle> idle_;
    std::size_t maxIdle_;
};

} // namespace vyn::http
