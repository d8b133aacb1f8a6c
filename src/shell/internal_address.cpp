#include "shell/internal_address.hpp"

#include "shell/ascii_case.hpp"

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
    AddressParts parts{asciiLowerCase(url.scheme()), std::nullopt};
    if (url.has_authority()) parts.host = url.host();
    return parts;
}

} // namespace

std::optional<AddressParts> addressParts(std::string_view text) {
    if (auto url = urls::parse_uri(text)) return partsOf(*url);

    // Web engines leave some characters unescaped that RFC 3986 does not allow, such as
    // "|" in a path or "<" in a data address; escaping them changes neither scheme nor host.
    constexpr auto uriChars = urls::unreserved_chars + urls::gen_delim_chars +
                              urls::sub_delim_chars + urls::grammar::lut_chars('%');
    const std::string escaped = urls::encode(text, uriChars);
    if (auto url = urls::parse_uri(escaped)) return partsOf(*url);

    // Still no URL (a second "#", say): the scheme alone, when the text starts with one.
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    if (auto scheme = urls::parse_uri(text.substr(0, colon + 1)))
        return AddressParts{asciiLowerCase(scheme->scheme()), std::nullopt};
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
