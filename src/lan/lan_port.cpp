#include "lan/lan_port.hpp"

#include <cctype>
#include <charconv>
#include <cstring>

namespace vyn {

std::int64_t lanPortFrom(const char* value) {
    if (value == nullptr) return kDefaultLanPort;
    const char* first = value;
    const char* last = value + std::strlen(value);
    while (first != last && std::isspace(static_cast<unsigned char>(*first)))
        ++first;
    // from_chars takes a minus sign but not a plus sign.
    if (first != last && *first == '+' && first + 1 != last &&
        std::isdigit(static_cast<unsigned char>(first[1])))
        ++first;
    std::int64_t port = 0;
    const auto [end, error] = std::from_chars(first, last, port);
    if (error != std::errc{}) return kDefaultLanPort; // no digits, or beyond 64 bits
    return port;
}

} // namespace vyn
