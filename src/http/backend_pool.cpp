#include "http/backend_pool.hpp"

#include <sys/socket.h>

#include <cerrno>

namespace vyn::http {
namespace {

// An idle keep-alive connection has nothing to read. End of stream means the
// back-end closed it; any byte would be out of place.
bool stillOpen(tcp::socket& socket) {
    char byte;
    const auto n = ::recv(socket.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

} // namespace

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

std::unique_ptr<BackendConnection> BackendPool::take() {
    for (;;) {
        std::unique_ptr<BackendConnection> connection;
        {
            const std::lock_guard lock(mutex_);
            if (idle_.empty()) return nullptr;
            connection = std::move(idle_.back());
            idle_.pop_back();
        }
        if (stillOpen(connection->socket)) return connection;
    }
}

void BackendPool::give(std::unique_ptr<BackendConnection> connection) {
    {
        const std::lock_guard lock(mutex_);
        if (idle_.size() < maxIdle_) {
            idle_.push_back(std::move(connection));
            return;
        }
    }
    // The pool is full: the connection closes outside the lock.
}

} // namespace vyn::http
