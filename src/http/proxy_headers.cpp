#include "http/proxy_headers.hpp"

#include <boost/beast/http/rfc7230.hpp>
#include <boost/container/small_vector.hpp>
#include <boost/url/parse.hpp>

#include <array>

namespace vyn::http {
namespace {

bool listsToken(const bhttp::fields& fields, bhttp::field name, std::string_view token) {
    for (auto [it, end] = fields.equal_range(name); it != end; ++it) {
        if (bhttp::token_list(it->value()).exists(token)) return true;
    }
    return false;
}

std::string addressText(const asio::ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string();
    return address.to_string();
}

// Headers that a peer may not make hop-by-hop by naming them in Connection: the
// framing of the message and the Host are this side's to decide, and dropping them
// would let a peer's body be read as a message this side never saw.
bool keptWhenNamedInConnection(std::string_view token) {
    switch (bhttp::string_to_field(token)) {
    case bhttp::field::connection:
    case bhttp::field::content_length:
    case bhttp::field::transfer_encoding:
    case bhttp::field::host:
        return true;
    default:
        return false;
    }
}

} // namespace

void removeHopByHop(bhttp::fields& fields) {
    // The headers that Connection names are gathered first: erasing while walking
    // the Connection values could erase the very field the walk ends at. The names
    // stay valid views until Connection itself goes, last.
    boost::container::small_vector<beast::string_view, 8> named;
    for (auto [it, end] = fields.equal_range(bhttp::field::connection); it != end; ++it) {
        for (const auto& token : bhttp::token_list(it->value())) {
            if (!keptWhenNamedInConnection(token)) named.push_back(token);
        }
    }
    for (const auto& name : named)
        fields.erase(name);
    static constexpr std::array kHopByHop{
        bhttp::field::connection,
        bhttp::field::proxy_connection,
        bhttp::field::keep_alive,
        bhttp::field::proxy_authenticate,
        bhttp::field::proxy_authorization,
        bhttp::field::te,
        bhttp::field::trailer,
        bhttp::field::transfer_encoding,
        bhttp::field::upgrade,
    };
    for (const auto name : kHopByHop)
        fields.erase(name);
}

bool asksForWebSocket(const bhttp::request_header<>& header) {
    return listsToken(header, bhttp::field::connection, "upgrade") &&
           listsToken(header, bhttp::field::upgrade, "websocket");
}

bool switchesToWebSocket(const bhttp::response_header<>& header) {
    return header.result() == bhttp::status::switching_protocols &&
           listsToken(header, bhttp::field::upgrade, "websocket");
}

void appendForwardedFor(bhttp::fields& fields, const asio::ip::address& caller) {
    std::string value;
    for (auto [it, end] = fields.equal_range("X-Forwarded-For"); it != end; ++it) {
        value.append(it->value()).append(", ");
    }
    value += addressText(caller);
    fields.set("X-Forwarded-For", value);
}

std::string originForm(std::string_view target) {
    if (target.starts_with('/') || target == "*") return std::string(target);
    auto url = boost::urls::parse_uri(target);
    if (!url || !url->has_authority()) return std::string(target);
    std::string origin(url->encoded_target());
    if (!origin.starts_with('/')) origin.insert(0, 1, '/');
    return origin;
}

} // namespace vyn::http
