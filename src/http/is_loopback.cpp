#include "http/is_loopback.hpp"

namespace vyn::http {
namespace {

// "host:port" or "[host]:port" into the host, refusing what a strict splitter refuses.
std::optional<std::string_view> hostOf(std::string_view address) {
    if (address.starts_with('[')) {
        const auto close = address.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        const auto rest = address.substr(close + 1);
        if (!rest.starts_with(':') || rest.find_first_of("[]", 0) != std::string_view::npos)
            return std::nullopt;
        if (rest.substr(1).find(':') != std::string_view::npos) return std::nullopt;
        return address.substr(1, close - 1);
    }
    const auto colon = address.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto host = address.substr(0, colon);
    if (host.find_first_of(":[]") != std::string_view::npos) return std::nullopt;
    if (address.substr(colon + 1).find_first_of("[]") != std::string_view::npos)
        return std::nullopt;
    return host;
}

} // namespace

bool isLoopback(const tcp::endpoint& peer) {
    const auto addr = peer.address();
    if (addr.is_v4()) return addr.to_v4().is_loopback();
    const auto v6 = addr.to_v6();
    if (v6.is_v4_mapped()) return asio::ip::make_address_v4(asio::ip::v4_mapped, v6).is_loopback();
    return v6.scope_id() == 0 && v6.is_loopback();
}

bool isLoopback(const http::Exchange& ex) {
    return isLoopback(ex.remote);
}

bool isLoopbackAddress(std::string_view remoteAddress) {
    const auto host = hostOf(remoteAddress);
    // A zone names an interface, not an address; such text is not one address.
    if (!host || host->find('%') != std::string_view::npos) return false;
    boost::system::error_code ec;
    const auto addr = asio::ip::make_address(std::string(*host), ec);
    if (ec) return false;
    return isLoopback(tcp::endpoint(addr, 0));
}

} // namespace vyn::http
