#include "http/tunnel.hpp"

#include <boost/asio/experimental/awaitable_operators.hpp>

#include <array>

namespace vyn::http {
namespace {

constexpr std::size_t kTunnelPiece = 16 * 1024;

asio::awaitable<void> pump(tcp::socket& from, tcp::socket& to) {
    std::array<char, kTunnelPiece> piece;
    for (;;) {
        auto [readError, n] =
            co_await from.async_read_some(asio::buffer(piece), asio::as_tuple(asio::use_awaitable));
        if (readError) co_return;
        auto [writeError, written] = co_await asio::async_write(
            to, asio::buffer(piece.data(), n), asio::as_tuple(asio::use_awaitable));
        if (writeError) co_return;
    }
}

} // namespace

asio::awaitable<void> tunnel(tcp::socket& client, asio::const_buffer clientEarly,
                             tcp::socket& backend) {
    using namespace asio::experimental::awaitable_operators;
    boost::system::error_code ec;
    if (clientEarly.size() > 0) {
        std::tie(ec, std::ignore) =
            co_await asio::async_write(backend, clientEarly, asio::as_tuple(asio::use_awaitable));
    }
    // Whichever direction ends first cancels the other.
    if (!ec) co_await (pump(client, backend) || pump(backend, client));
    client.close(ec);
    backend.close(ec);
}

} // namespace vyn::http
