#include "lan/lan_listener.hpp"

#include "base/close_on_exec.hpp"
#include "base/constant_time.hpp"
#include "core/journal.hpp"
#include "http/server.hpp"
#include "lan/lan_gate.hpp"
#include "lan/lan_port.hpp"
#include "lan/lan_state.hpp"
#include "lan/lan_threads.hpp"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace vyn {
namespace {

// A phone opens a handful of connections; more from one address would only let one
// device starve the others of the launcher's descriptors.
constexpr std::size_t kConnectionsPerDevice = 32;
// What an exchange under way still gets once its access has been revoked.
constexpr std::chrono::milliseconds kRevocationGrace{500};

} // namespace

boost::system::result<tcp::acceptor> listenOnAllInterfaces(asio::io_context& io,
                                                           std::int64_t port) {
    // Never narrowed to 16 bits: 65537 must not quietly become port 1.
    if (port < 0 || port > 65535) return asio::error::invalid_argument;
    const tcp::endpoint where(asio::ip::address_v4::any(), static_cast<unsigned short>(port));
    // The event loop's reactor is made with the first socket, and that can throw
    // when the process has run out of descriptors.
    std::optional<tcp::acceptor> made;
    try {
        made.emplace(io);
    } catch (const boost::system::system_error& error) {
        return error.code();
    }
    tcp::acceptor& acceptor = *made;
    boost::system::error_code ec;
    if (acceptor.open(where.protocol(), ec); ec) return ec;
    base::closeOnExec(acceptor.native_handle());
    // Lets a restarted launcher take its port back while old connections linger.
    if (acceptor.set_option(tcp::acceptor::reuse_address(true), ec); ec) return ec;
    if (acceptor.bind(where, ec); ec) return ec;
    if (acceptor.listen(asio::socket_base::max_listen_connections, ec); ec) return ec;
    return std::move(acceptor);
}

void startLAN() {
    LanState& lan = lanState();
    const std::lock_guard guard(lan.lock);
    if (lan.listener || !lan.settings.enabled) return;

    const auto listen = [](std::int64_t port) -> boost::system::result<tcp::acceptor> {
        try { // the event loop is made on the first start, and needs descriptors too
            return listenOnAllInterfaces(lanIoThreads().context(), port);
        } catch (const boost::system::system_error& error) {
            return error.code();
        }
    };
    auto acceptor = listen(lanPortFrom(std::getenv("VYN_LAN_PORT")));
    if (!acceptor) acceptor = listen(0); // the system picks a free port
    if (!acceptor) {
        lan.lastError = acceptor.error().message();
        logLine("network access: " + lan.lastError);
        return;
    }
    boost::system::error_code ec;
    lan.port = acceptor->local_endpoint(ec).port();
    lan.lastError.clear();

    http::ServerOptions options;
    options.headerTimeout = std::chrono::seconds(20);
    lan.connections = std::make_shared<http::OpenConnections>(kConnectionsPerDevice);
    options.connections = lan.connections;
    lan.listener = std::make_shared<http::Server>(std::move(*acceptor),
                                                  lanGate(lan.inner, lan.connections), options);
    lan.listener->start();
    logLine("acces din rețea pornit pe portul " + std::to_string(lan.port));
}

void stopLAN() {
    LanState& lan = lanState();
    const std::lock_guard guard(lan.lock);
    if (!lan.listener) return;
    lan.listener->close();
    lan.listener.reset();
    // Closing the listener alone would leave open streams running to devices that
    // have just been shut out.
    lan.connections->cutOff([](std::string_view) { return true; }, kRevocationGrace);
    lan.connections.reset();
    lan.port = 0;
    logLine("network access stopped");
}

} // namespace vyn

namespace vyn {

void cutOffPairedWith(const std::string& token) {
    LanState& lan = lanState();
    const std::lock_guard guard(lan.lock);
    if (!lan.connections) return;
    lan.connections->cutOff(
        [token](std::string_view pairedWith) {
            return base::equalsInConstantTime(pairedWith, token);
        },
        kRevocationGrace);
}

} // namespace vyn
