#include "lan/lan_ips.hpp"

#include <gtest/gtest.h>

namespace vyn {
namespace {

using boost::asio::ip::make_address;

NetworkInterface up(std::initializer_list<const char*> addresses, bool loopback = false) {
    NetworkInterface interface {
        .up = true, .loopback = loopback, .addresses = {}
    };
    for (const char* a : addresses)
        interface.addresses.push_back(make_address(a));
    return interface;
}

NetworkInterface down(std::initializer_list<const char*> addresses) {
    auto interface = up(addresses);
    interface.up = false;
    return interface;
}

TEST(LanIPs, KeepsPrivateIPv4OfUpInterfacesWithHomeNetworksFirst) {
    struct Case {
        const char* name;
        std::vector<NetworkInterface> interfaces;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"192.168 first, otherwise system order",
         {up({"10.0.0.5"}), up({"172.20.1.2", "192.168.1.20"}), up({"10.1.1.1", "192.168.0.7"})},
         {"192.168.1.20", "192.168.0.7", "10.0.0.5", "172.20.1.2", "10.1.1.1"}},
        {"RFC 1918 bounds",
         {up({"172.16.0.1", "172.31.255.254", "172.15.255.255", "172.32.0.1", "10.255.255.255",
              "11.0.0.1", "192.169.0.1", "192.167.255.255"})},
         {"172.16.0.1", "172.31.255.254", "10.255.255.255"}},
        {"link-local, shared and public left out",
         {up({"169.254.3.4", "100.64.0.1", "100.127.255.255", "8.8.8.8", "127.0.0.1"})},
         {}},
        {"IPv6 never, IPv4-mapped as IPv4",
         {up({"fe80::1", "fd00::5", "2001:db8::1", "::ffff:192.168.5.5", "::ffff:8.8.8.8"})},
         {"192.168.5.5"}},
        {"down and loopback interfaces skipped",
         {down({"192.168.1.20"}), up({"10.0.0.9"}, true), up({"10.0.0.5"})},
         {"10.0.0.5"}},
        {"only private address on a down interface", {down({"192.168.1.20"}), up({"8.8.8.8"})}, {}},
        {"no interfaces", {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(privateIPv4Texts(c.interfaces), c.expected) << c.name;
}

TEST(LanIPs, SystemListingHasTheLoopbackInterface) {
    // Every system this runs on has one; it proves the listing reads real entries.
    const auto interfaces = listNetworkInterfaces();
    bool sawLoopback = false;
    for (const auto& interface : interfaces)
        for (const auto& address : interface.addresses)
            if (interface.loopback && address == make_address("127.0.0.1")) sawLoopback = true;
    EXPECT_TRUE(sawLoopback);
    for (const auto& text : lanIPs())
        EXPECT_NE(text, "127.0.0.1");
}

} // namespace
} // namespace vyn
