#include "http/backend_pool.hpp"

#include "base/close_on_exec.hpp"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace vyn::http {
namespace {

// An idle keep-alive connection has nothing to read. End of stream means the
// back-end closed it; any byte would be out of place.
bool nothingToRead(tcp::socket& socket) {
    char byte;
    const auto n = ::recv(socket.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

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

} // namespace

asio::awaitable<boost::system::result<std::unique_ptr<BackendConnection>>>
connectBackend(const tcp::endpoint& target) {
    auto connection = std::make_unique<BackendConnection>(co_await asio::this_coro::executor);
    auto [ec] =
        co_await connection->socket.async_connect(target, asio::as_tuple(asio::use_awaitable));
    if (ec) co_return ec;
    base::closeOnExec(connection->socket.native_handle());
    connection->socket.set_option(tcp::no_delay(true), ec);
    connection->chunkSink.out = &connection->chunkBytes;
    co_return connection;
}

BackendPool::BackendPool(std::size_t maxIdle)
    : idle_(std::make_shared<Idle>()), maxIdle_(maxIdle) {}

std::unique_ptr<BackendConnection> BackendPool::take(const asio::execution_context& loop) {
    for (;;) {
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
        if (nothingToRead(connection->socket)) return connection;
    }
}

void BackendPool::give(std::unique_ptr<BackendConnection> connection) {
    auto& loop = loopOf(connection->socket);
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
