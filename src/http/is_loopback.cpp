#include "http/is_loopback.hpp"

#include <boost/url/parse.hpp>

namespace vyn::http {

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
    // The text of a peer's address is an authority with a port and nothing else;
    // a zone suffix does not parse, and an IPv6 host must be in brackets.
    const auto authority = boost::urls::parse_authority(remoteAddress);
    if (!authority || authority->has_userinfo() || !authority->has_port()) return false;
    switch (authority->host_type()) {
    case boost::urls::host_type::ipv4:
        return isLoopback(
            tcp::endpoint(asio::ip::address_v4(authority->host_ipv4_address().to_bytes()), 0));
    case boost::urls::host_type::ipv6:
        return isLoopback(
            tcp::endpoint(asio::ip::address_v6(authority->host_ipv6_address().to_bytes()), 0));
    default:
        return false; // names (and so dotted text with leading zeros) are not addresses
    }
}

} // namespace vyn::http
