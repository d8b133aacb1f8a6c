#pragma once
// The header rewriting of the reverse proxy, kept apart from the sockets so that
// each rule can be checked on its own.
#include "http/beast.hpp"

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace vyn::http {

// The fields that concern only one connection: Connection, Proxy-Connection,
// Keep-Alive, Proxy-Authenticate, Proxy-Authorization, TE, Trailer,
// Transfer-Encoding, Upgrade, and every field that Connection names except
// Content-Length and Host, which the proxy itself decides.
class HopByHop {
  public:
    // Notes the names listed in one Connection field. `value` must stay valid for
    // as long as this is asked.
    void noteConnection(std::string_view value);
    bool covers(bhttp::field name, std::string_view nameText) const;

  private:
    boost::container::small_vector<std::string_view, 8> named_;
};

// Removes the hop-by-hop fields (see HopByHop).
void removeHopByHop(bhttp::fields& fields);

// A request that asks to switch the connection to WebSocket
// (Connection: Upgrade and Upgrade: websocket), the one upgrade that is tunnelled.
bool asksForWebSocket(const bhttp::request_header<>& header);

// An answer that switches the connection to WebSocket.
bool switchesToWebSocket(const bhttp::response_header<>& header);

// Appends an address as X-Forwarded-For carries it: an IPv4 address mapped into
// IPv6 is written as plain IPv4.
void appendAddress(std::string& out, const asio::ip::address& address);

// The origin form ("/path?query") of a request target; an absolute-form target
// loses its scheme and authority, any other target is kept as it is.
std::string originForm(std::string_view target);

// Appends one "Name: value" line of a header, growing the text once.
inline void appendField(std::string& out, std::string_view name, std::string_view value) {
    const auto at = out.size();
    out.resize(at + name.size() + value.size() + 4);
    char* p = out.data() + at;
    p = std::copy(name.begin(), name.end(), p);
    *p++ = ':';
    *p++ = ' ';
    p = std::copy(value.begin(), value.end(), p);
    *p++ = '\r';
    *p = '\n';
}

// The name of a field as the proxy writes it: the usual spelling of a name it
// knows, the sender's for any other.
inline std::string_view fieldName(bhttp::field name, std::string_view nameText) {
    if (name == bhttp::field::unknown) return nameText;
    return bhttp::to_string(name);
}

} // namespace vyn::http
