#pragma once
#include "http/exchange.hpp"

#include <string_view>

namespace vyn::http {
// Whether a remote address written as "host:port" ("[v6]:port" for IPv6) is on this
// computer: 127.0.0.0/8, also IPv4-mapped, or ::1. A zone suffix never is.
bool isLoopbackAddress(std::string_view remoteAddress);
// Whether the direct peer of the exchange (never a forwarding header) is on this computer.
bool isLoopback(const http::Exchange& ex);
bool isLoopback(const tcp::endpoint& peer);
} // namespace vyn::http
