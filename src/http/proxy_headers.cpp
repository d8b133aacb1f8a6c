#include "http/proxy_headers.hpp"

#include <boost/beast/http/rfc7230.hpp>
#include <boost/url/parse.hpp>

#include <array>
#include <charconv>

namespace vyn::http {
namespace {

bool listsToken(const bhttp::fields& fields, bhttp::field name, std::string_view token) {
    for (auto [it, end] = fields.equal_range(name); it != end; ++it) {
        if (bhttp::token_list(it->value()).exists(token)) return true;
    }
    return false;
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

bool alwaysHopByHop(bhttp::field name) {
    switch (name) {
    case bhttp::field::connection:
    case bhttp::field::proxy_connection:
    case bhttp::field::keep_alive:
    case bhttp::field::proxy_authenticate:
    case bhttp::field::proxy_authorization:
    case bhttp::field::te:
    case bhttp::field::trailer:
    case bhttp::field::transfer_encoding:
    case bhttp::field::upgrade:
        return true;
    default:
        return false;
    }
}

} // namespace

void HopByHop::noteConnection(std::string_view value) {
    for (const auto& token : bhttp::token_list(value)) {
        if (!keptWhenNamedInConnection(token)) named_.push_back(token);
    }
}

bool HopByHop::covers(bhttp::field name, std::string_view nameText) const {
    if (alwaysHopByHop(name)) return true;
    for (const auto named : named_) {
        if (beast::iequals(named, nameText)) return true;
    }
    return false;
}

void removeHopByHop(bhttp::fields& fields) {
    HopByHop hop;
    for (auto [it, end] = fields.equal_range(bhttp::field::connection); it != end; ++it)
        hop.noteConnection(it->value());
    // The names noted are views into the Connection fields, so those go last.
    for (auto it = fields.begin(); it != fields.end();) {
        if (it->name() != bhttp::field::connection && hop.covers(it->name(), it->name_string()))
            it = fields.erase(it);
        else
            ++it;
    }
    fields.erase(bhttp::field::connection);
}

bool asksForWebSocket(const bhttp::request_header<>& header) {
    return listsToken(header, bhttp::field::connection, "upgrade") &&
           listsToken(header, bhttp::field::upgrade, "websocket");
}

bool switchesToWebSocket(const bhttp::response_header<>& header) {
    return header.result() == bhttp::status::switching_protocols &&
           listsToken(header, bhttp::field::upgrade, "websocket");
}

void appendAddress(std::string& out, const asio::ip::address& address) {
    std::array<unsigned char, 4> bytes{};
    if (address.is_v4()) {
        bytes = address.to_v4().to_bytes();
    } else if (address.to_v6().is_v4_mapped()) {
        bytes = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_bytes();
    } else {
        out += address.to_string();
        return;
    }
    // Dotted decimal by hand, appended at once: the library's text goes through a
    // formatted print.
    std::array<char, 16> text;
    std::size_t size = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned byte = bytes[i];
        if (i > 0) text[size++] = '.';
        if (byte >= 100) text[size++] = static_cast<char>('0' + byte / 100);
        if (byte >= 10) text[size++] = static_cast<char>('0' + byte / 10 % 10);
        text[size++] = static_cast<char>('0' + byte % 10);
    }
    out.append(text.data(), size);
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
