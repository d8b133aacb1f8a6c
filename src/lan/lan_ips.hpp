#pragma once
// The computer's private IPv4 addresses, for the pairing links.
#include <boost/asio/ip/address.hpp>

#include <optional>
#include <string>
#include <vector>

namespace vyn {

// One network interface as the system lists it, with the addresses that are IP
// network addresses (those that carry a mask), in the system's order.
struct NetworkInterface {
    bool up = false;
    bool loopback = false;
    std::vector<boost::asio::ip::address> addresses;
};

// Interfaces that are up and not loopback; their IPv4 addresses (also IPv4-mapped
// ones) in 10/8, 172.16/12 and 192.168/16, as dotted decimal text; those beginning
// with "192.168." first, each group in the system's order.
std::vector<std::string> privateIPv4Texts(const std::vector<NetworkInterface>& interfaces);

// The system's interfaces in its own order; empty when they cannot be listed.
std::vector<NetworkInterface> listNetworkInterfaces();

// privateIPv4Texts over the system's interfaces. Blocking: keep it off I/O threads.
std::vector<std::string> lanIPs();

} // namespace vyn
