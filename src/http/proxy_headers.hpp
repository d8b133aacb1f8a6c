#pragma once
// The header rewriting of the reverse proxy, kept apart from the sockets so that
// each rule can be checked on its own.
#include "http/beast.hpp"

#include <string>
#include <string_view>

namespace vyn::http {

// Removes the headers that concern only one connection: Connection,
// Proxy-Connection, Keep-Alive, Proxy-Authenticate, Proxy-Authorization, TE,
// Trailer, Transfer-Encoding, Upgrade, and every header that Connection names
// except Content-Length and Host, which the proxy itself decides.
void removeHopByHop(bhttp::fields& fields);

// A request that asks to switch the connection to WebSocket
// (Connection: Upgrade and Upgrade: websocket), the one upgrade that is tunnelled.
bool asksForWebSocket(const bhttp::request_header<>& header);

// An answer that switches the connection to WebSocket.
bool switchesToWebSocket(const bhttp::response_header<>& header);

// Appends the caller's address to X-Forwarded-For (", " separated), creating it
// when absent. An IPv4 address mapped into IPv6 is written as plain IPv4.
void appendForwardedFor(bhttp::fields& fields, const asio::ip::address& caller);

// The origin form ("/path?query") of a request target; an absolute-form target
// loses its scheme and authority, any other target is kept as it is.
std::string originForm(std::string_view target);

} // namespace vyn::http
