#include "gate/host_guard.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace vyn {
namespace {

bool allDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The host part of "host[:port]" or "[v6][:port]"; npos-free empty view when malformed.
std::string_view hostPart(std::string_view value) {
    if (value.starts_with('[')) {
        const auto close = value.find(']');
        if (close == std::string_view::npos) return {};
        const auto rest = value.substr(close + 1);
        if (!rest.empty() && !(rest.starts_with(':') && allDigits(rest.substr(1)))) return {};
        return value.substr(0, close + 1);
    }
    const auto colon = value.find(':');
    if (colon == std::string_view::npos) return value;
    if (!allDigits(value.substr(colon + 1))) return {};
    return value.substr(0, colon);
}

} // namespace

bool hostNamesThisComputer(std::string_view value) {
    std::string_view host = hostPart(value);
    if (host.ends_with('.')) host.remove_suffix(1);
    std::string lower(host);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static constexpr std::array<std::string_view, 3> ours{"127.0.0.1", "localhost", "[::1]"};
    return std::find(ours.begin(), ours.end(), lower) != ours.end();
}

} // namespace vyn
