#include "core/public_listener.hpp"

#include "base/close_on_exec.hpp"

namespace vyn {
namespace {

std::optional<tcp::acceptor> listenOn(asio::io_context& io, std::uint16_t port) {
    tcp::acceptor acceptor(io);
    const tcp::endpoint at(asio::ip::address_v4::loopback(), port);
    boost::system::error_code ec;
    acceptor.open(at.protocol(), ec);
    if (!ec) base::closeOnExec(acceptor.native_handle());
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(at, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return std::nullopt;
    return acceptor;
}

} // namespace

std::optional<tcp::acceptor> bindPublicListener(asio::io_context& io, std::int64_t port) {
    if (port >= 0 && port <= 65535) {
        if (auto acceptor = listenOn(io, static_cast<std::uint16_t>(port))) return acceptor;
    }
    return listenOn(io, 0);
}

} // namespace vyn
