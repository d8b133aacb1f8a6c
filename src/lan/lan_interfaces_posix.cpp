// Network interfaces through getifaddrs, on Linux and macOS alike.
#include "lan/lan_ips.hpp"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace vyn {
namespace {

namespace ip = boost::asio::ip;

std::optional<ip::address> addressOf(const sockaddr* sa) {
    if (sa == nullptr) return std::nullopt;
    if (sa->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
        return ip::address_v4(ntohl(in->sin_addr.s_addr));
    }
    if (sa->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
        ip::address_v6::bytes_type bytes;
        std::memcpy(bytes.data(), in6->sin6_addr.s6_addr, bytes.size());
        return ip::address_v6(bytes, in6->sin6_scope_id);
    }
    return std::nullopt;
}

} // namespace

std::vector<NetworkInterface> listNetworkInterfaces() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return {};
    const std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> owner(list, &::freeifaddrs);

    // getifaddrs gives one entry per address; interfaces are gathered in the order
    // in which they first appear, which is the system's order of interfaces.
    std::vector<std::string> names;
    std::vector<NetworkInterface> interfaces;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        const std::string name = entry->ifa_name != nullptr ? entry->ifa_name : "";
        auto at = std::find(names.begin(), names.end(), name);
        if (at == names.end()) {
            names.push_back(name);
            interfaces.push_back({.up = (entry->ifa_flags & IFF_UP) != 0,
                                  .loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0,
                                  .addresses = {}});
            at = names.end() - 1;
        }
        // An IP network address is one that comes with a mask.
        if (entry->ifa_netmask == nullptr) continue;
        if (auto address = addressOf(entry->ifa_addr))
            interfaces[static_cast<std::size_t>(at - names.begin())].addresses.push_back(*address);
    }
    return interfaces;
}

} // namespace vyn
