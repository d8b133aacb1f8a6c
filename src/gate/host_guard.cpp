#include "gate/host_guard.hpp"

#include "base/ascii_case.hpp"

#include <boost/url/parse.hpp>

#include <algorithm>
#include <array>
#include <string>

namespace vyn {
namespace {

// The host of a Host value, lower-cased and without the root's dot a name may end in:
// an authority without user information, the port optional (and possibly empty).
// Empty when the value is none.
std::string hostOf(std::string_view value) {
    // Boost.URL reads "127.0.0.1." as an address with a dot left over and refuses it,
    // so the dot goes before parsing. An IPv6 literal never ends in one.
    std::string text(value);
    if (!text.starts_with('[')) {
        const auto colon = text.find(':');
        const auto hostEnd = colon == std::string::npos ? text.size() : colon;
        if (hostEnd > 0 && text[hostEnd - 1] == '.') text.erase(hostEnd - 1, 1);
    }
    const auto authority = boost::urls::parse_authority(text);
    if (!authority || authority->has_userinfo()) return {};
    return base::asciiLowerCase(authority->encoded_host());
}

} // namespace

bool hostNamesThisComputer(std::string_view value) {
    static constexpr std::array<std::string_view, 3> ours{"127.0.0.1", "localhost", "[::1]"};
    // What our windows and a browser here send: one of the names as written, with a
    // port of digits or none. Recognised without the parse, which would cost more
    // than the rest of a request's routing.
    for (const std::string_view name : ours) {
        if (!value.starts_with(name)) continue;
        const auto port = value.substr(name.size());
        if (port.empty() || (port.size() >= 2 && port.size() <= 6 && port.front() == ':' &&
                             std::all_of(port.begin() + 1, port.end(),
                                         [](char c) { return c >= '0' && c <= '9'; })))
            return true;
    }
    const std::string lower = hostOf(value);
    return std::find(ours.begin(), ours.end(), lower) != ours.end();
}

} // namespace vyn
