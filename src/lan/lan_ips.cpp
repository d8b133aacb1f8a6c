#include "lan/lan_ips.hpp"

#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/ip/network_v4.hpp>

#include <algorithm>
#include <array>

namespace vyn {
namespace {

namespace ip = boost::asio::ip;

std::optional<ip::address_v4> ipv4FormOf(const ip::address& address) {
    if (address.is_v4()) return address.to_v4();
    if (address.to_v6().is_v4_mapped()) return ip::make_address_v4(ip::v4_mapped, address.to_v6());
    return std::nullopt;
}

bool isPrivate(const ip::address_v4& address) {
    static const std::array<ip::network_v4, 3> ranges{
        ip::make_network_v4("10.0.0.0/8"),
        ip::make_network_v4("172.16.0.0/12"),
        ip::make_network_v4("192.168.0.0/16"),
    };
    const ip::network_v4 host(address, 32);
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const ip::network_v4& range) { return host.is_subnet_of(range); });
}

} // namespace

std::vector<std::string> privateIPv4Texts(const std::vector<NetworkInterface>& interfaces) {
    std::vector<std::string> texts;
    for (const auto& interface : interfaces) {
        if (!interface.up || interface.loopback) continue;
        for (const auto& address : interface.addresses) {
            const auto v4 = ipv4FormOf(address);
            if (v4 && isPrivate(*v4)) texts.push_back(v4->to_string());
        }
    }
    // Home networks are where phones usually are, so their links come first.
    std::stable_partition(texts.begin(), texts.end(),
                          [](const std::string& text) { return text.starts_with("192.168."); });
    return texts;
}

std::vector<std::string> lanIPs() {
    return privateIPv4Texts(listNetworkInterfaces());
}

} // namespace vyn
