#include "http/backend_pool.hpp"

#include <sys/socket.h>

#include <algorithm>

namespace vyn::http {

// Shared by an idle connection and the handler of its peek, which may run after
// the connection has been taken or is gone. Touched only on the connection's loop.
struct IdlePeek {
    BackendConnection* owner = nullptr; // null once the connection is gone
    std::weak_ptr<BackendPool::Idle> pool;
    bool idle = false;       // in the pool
    bool pending = false;    // a peek that counts is under way
    unsigned generation = 0; // moves on when a peek is given up, which then does nothing
    char byte = 0;
};

namespace {

// Room for a whole answer of a typical page, so that it usually comes in one read.
constexpr std::size_t kArrivedRead = 64 * 1024;

asio::execution_context& loopOf(tcp::socket& socket) {
    return asio::query(socket.get_executor(), asio::execution::context);
}

// Closes a loop's idle back-end connections when that loop shuts down: a socket
// must not outlive the loop it belongs to.
class IdleConnectionsCloser : public asio::execution_context::service {
  public:
    static inline asio::execution_context::id id;
    explicit IdleConnectionsCloser(asio::execution_context& loop) : service(loop) {}

    void watch(std::weak_ptr<BackendPool::Idle> idle) {
        const std::lock_guard lock(mutex_);
        pools_.push_back(std::move(idle));
    }

  private:
    void shutdown() override {
        std::vector<std::weak_ptr<BackendPool::Idle>> pools;
        {
            const std::lock_guard lock(mutex_);
            pools.swap(pools_);
        }
        for (const auto& weak : pools) {
            const auto idle = weak.lock();
            if (!idle) continue;
            std::vector<std::unique_ptr<BackendConnection>> closing;
            {
                const std::lock_guard lock(idle->mutex);
                auto& connections = idle->connections;
                const auto mine =
                    std::stable_partition(connections.begin(), connections.end(), [this](auto& c) {
                        return &loopOf(c->socket) != &context();
                    });
                std::move(mine, connections.end(), std::back_inserter(closing));
                connections.erase(mine, connections.end());
                std::erase(idle->loopsTold, &context());
            }
        }
    }

    std::mutex mutex_;
    std::vector<std::weak_ptr<BackendPool::Idle>> pools_;
};

// Watches an idle connection. A peeking read rather than a check when the
// connection is taken: it costs no system call while nothing comes (a read right
// after one that drained the socket waits in the event loop's queue), and a close
// is seen when it happens instead of by a failed request.
void peekWhileIdle(BackendConnection& connection, const std::shared_ptr<BackendPool::Idle>& pool) {
    if (!connection.idlePeek) connection.idlePeek = std::make_shared<IdlePeek>();
    auto& peek = *connection.idlePeek;
    peek.owner = &connection;
    peek.pool = pool;
    peek.idle = true;
    if (peek.pending) return;
    peek.pending = true;
    connection.socket.async_receive(
        asio::buffer(&peek.byte, 1), tcp::socket::message_peek,
        [shared = connection.idlePeek, generation = peek.generation](boost::system::error_code,
                                                                     std::size_t) {
            if (shared->generation != generation) return;
            shared->pending = false;
            if (!shared->idle || !shared->owner) return;
            // Whatever came, end of stream or stray bytes, the connection is of no
            // more use; it closes outside the lock.
            std::unique_ptr<BackendConnection> closing;
            const auto idle = shared->pool.lock();
            if (!idle) return;
            const std::lock_guard lock(idle->mutex);
            auto& connections = idle->connections;
            const auto it = std::find_if(connections.begin(), connections.end(),
                                         [&](auto& c) { return c.get() == shared->owner; });
            if (it == connections.end()) return;
            closing = std::move(*it);
            connections.erase(it);
        });
}

// Ends the idle watch of a connection taken from the pool. The peek is cancelled
// (no system call), so it never reads; it took no bytes, so whatever has arrived
// meanwhile is still there for the answer's read, which reports a close or stray
// bytes as it would have.
void stopIdlePeek(BackendConnection& connection) {
    auto& peek = *connection.idlePeek;
    peek.idle = false;
    if (!peek.pending) return;
    peek.pending = false;
    ++peek.generation;
    boost::system::error_code ignored;
    connection.socket.cancel(ignored);
}

} // namespace

BackendConnection::~BackendConnection() {
    if (idlePeek) idlePeek->owner = nullptr;
}

bool receiveArrived(BackendConnection& connection) {
    const auto space = connection.buffer.prepare(kArrivedRead);
    const auto n =
        ::recv(connection.socket.native_handle(), space.data(), space.size(), MSG_DONTWAIT);
    if (n <= 0) return false;
    connection.buffer.commit(static_cast<std::size_t>(n));
    return true;
}

asio::awaitable<boost::system::result<std::unique_ptr<BackendConnection>>>
connectBackend(const tcp::endpoint& target) {
    auto connection = std::make_unique<BackendConnection>(co_await asio::this_coro::executor);
    auto [ec] =
        co_await connection->socket.async_connect(target, asio::as_tuple(asio::use_awaitable));
    if (ec) co_return ec;
    connection->socket.set_option(tcp::no_delay(true), ec);
    connection->chunkSink.out = &connection->chunkBytes;
    co_return connection;
}

BackendPool::BackendPool(std::size_t maxIdle)
    : idle_(std::make_shared<Idle>()), maxIdle_(maxIdle) {}

std::unique_ptr<BackendConnection> BackendPool::take(const asio::execution_context& loop) {
    std::unique_ptr<BackendConnection> connection;
    {
        const std::lock_guard lock(idle_->mutex);
        auto& connections = idle_->connections;
        const auto mine = std::find_if(connections.rbegin(), connections.rend(),
                                       [&](auto& c) { return &loopOf(c->socket) == &loop; });
        if (mine == connections.rend()) return nullptr;
        connection = std::move(*mine);
        connections.erase(std::next(mine).base());
    }
    stopIdlePeek(*connection);
    return connection;
}

void BackendPool::give(std::unique_ptr<BackendConnection> connection) {
    auto& loop = loopOf(connection->socket);
    peekWhileIdle(*connection, idle_);
    bool tellLoop = false;
    {
        const std::lock_guard lock(idle_->mutex);
        if (idle_->connections.size() >= maxIdle_) return; // full: it closes, outside the lock
        idle_->connections.push_back(std::move(connection));
        if (std::find(idle_->loopsTold.begin(), idle_->loopsTold.end(), &loop) ==
            idle_->loopsTold.end()) {
            idle_->loopsTold.push_back(&loop);
            tellLoop = true;
        }
    }
    if (tellLoop) asio::use_service<IdleConnectionsCloser>(loop).watch(idle_);
}

} // namespace vyn::http
