#include "core/supervisor.hpp"

#include "http/beast.hpp"

namespace vyn {

int internalPort() {
    // The port is only free at the moment the listener closes; the back-end binds
    // it soon after, and its readiness decides whether that worked.
    asio::io_context io;
    tcp::acceptor acceptor(io);
    boost::system::error_code ec;
    const tcp::endpoint any(asio::ip::address_v4::loopback(), 0);
    acceptor.open(any.protocol(), ec);
    if (!ec) acceptor.bind(any, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return kFallbackPrivatePort;
    const tcp::endpoint got = acceptor.local_endpoint(ec);
    if (ec) return kFallbackPrivatePort;
    return got.port();
}

} // namespace vyn
