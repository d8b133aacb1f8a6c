#include "shell/internal_address.hpp"

#include "base/ascii_case.hpp"

#include <boost/url/encode.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/rfc/gen_delim_chars.hpp>
#include <boost/url/rfc/sub_delim_chars.hpp>
#include <boost/url/rfc/unreserved_chars.hpp>

#include <algorithm>
#include <array>

namespace vyn::shell {
namespace {

namespace urls = boost::urls;

AddressParts partsOf(const urls::url_view& url) {
    AddressParts parts{base::asciiLowerCase(url.scheme()), std::nullopt};
    // After an authority the path is empty or starts with "/". Boost.URL 1.81 reads
    // "127.0.0.1.example.com" as the address 127.0.0.1 followed by a path without its "/"
    // (boostorg/url#755); a host read that way is not the real one, so it stays unknown.
    const auto path = url.encoded_path();
    if (url.has_authority() && (path.empty() || path.front() == '/')) parts.host = url.host();
    return parts;
}

constexpr auto kUriChars = urls::unreserved_chars + urls::gen_delim_chars + urls::sub_delim_chars;

// Escapes the characters of `text` outside `allowed`, keeping the escapes already there.
std::string escaped(std::string_view text, const urls::grammar::lut_chars& allowed) {
    std::string out;
    for (std::size_t start = 0;;) {
        const auto percent = text.find('%', start);
        out += urls::encode(text.substr(start, percent - start), allowed);
        if (percent == std::string_view::npos) return out;
        out += '%';
        start = percent + 1;
    }
}

// The text with every character that RFC 3986 does not allow escaped, a "#" inside the
// fragment among them.
std::string escapedForParsing(std::string_view text) {
    const auto hash = text.find('#');
    if (hash == std::string_view::npos) return escaped(text, kUriChars);
    return escaped(text.substr(0, hash), kUriChars) + '#' +
           escaped(text.substr(hash + 1), kUriChars - urls::grammar::lut_chars('#'));
}

} // namespace

std::optional<AddressParts> addressParts(std::string_view text) {
    if (auto url = urls::parse_uri(text)) return partsOf(*url);

    // Web engines leave some characters unescaped that RFC 3986 does not allow, such as
    // "|" in a path or "<" in a data address; escaping them changes neither scheme nor host.
    const std::string escapedText = escapedForParsing(text);
    if (auto url = urls::parse_uri(escapedText)) return partsOf(*url);

    // Still no URL (a malformed host or port, say): the scheme alone, when there is one.
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    if (auto scheme = urls::parse_uri(text.substr(0, colon + 1)))
        return AddressParts{base::asciiLowerCase(scheme->scheme()), std::nullopt};
    return std::nullopt;
}

bool isInternalAddress(const std::optional<std::string>& url) {
    if (!url) return false;
    const auto parts = addressParts(*url);
    if (!parts) return false;
    if (parts->scheme == "about" || parts->scheme == "blob" || parts->scheme == "data") return true;
    return parts->host == "127.0.0.1" || parts->host == "localhost";
}

bool isHandedToSystem(std::string_view url) {
    static constexpr std::array<std::string_view, 4> kSchemes{"http", "https", "mailto", "tel"};
    const auto parts = addressParts(url);
    return parts && std::find(kSchemes.begin(), kSchemes.end(), parts->scheme) != kSchemes.end();
}

} // namespace vyn::shell
