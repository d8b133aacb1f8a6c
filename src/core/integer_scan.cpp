#include "core/integer_scan.hpp"

#include "base/ascii_case.hpp"
#include "core/version.hpp"

#include <limits>

namespace vyn {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The value of a digit in any base up to 16; 99 for anything else.
int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

} // namespace

std::optional<std::int64_t> scanInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;

    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    // A leading 0 is itself a digit (octal), and a 0b/0o/0x prefix counts as one
    // for the rule that an underscore must follow a digit.
    int base = 10;
    bool leadingZero = false;
    bool prefix = false;
    if (i < text.size() && text[i] == '0') {
        leadingZero = true;
        base = 8;
        ++i;
        if (i < text.size()) {
            const char p = base::asciiLower(text[i]);
            if (p == 'b' || p == 'o' || p == 'x') {
                base = p == 'b' ? 2 : p == 'o' ? 8 : 16;
                prefix = true;
                ++i;
            }
        }
    }

    // The number is the run of this base's digits and underscores; whatever
    // follows it is not part of the number.
    const std::size_t runStart = i;
    while (i < text.size() && (text[i] == '_' || digitValue(text[i]) < base))
        ++i;
    const std::string_view run = text.substr(runStart, i - runStart);
    if (run.empty() && (!leadingZero || prefix)) return std::nullopt; // "", "-", "0x"

    // Underscores only between digits, or between a base prefix and a digit.
    bool afterDigit = leadingZero;
    bool afterUnderscore = false;
    for (const char c : run) {
        if (c == '_') {
            if (!afterDigit) return std::nullopt;
            afterDigit = false;
            afterUnderscore = true;
        } else {
            afterDigit = true;
            afterUnderscore = false;
        }
    }
    if (afterUnderscore) return std::nullopt;

    constexpr std::uint64_t maxMagnitude = std::uint64_t{1} << 63; // |INT64_MIN|
    std::uint64_t magnitude = 0;
    for (const char c : run) {
        if (c == '_') continue;
        const auto digit = static_cast<std::uint64_t>(digitValue(c));
        if (magnitude > (maxMagnitude - digit) / static_cast<std::uint64_t>(base)) {
            return std::nullopt;
        }
        magnitude = magnitude * static_cast<std::uint64_t>(base) + digit;
    }
    if (negative) {
        if (magnitude == maxMagnitude) return std::numeric_limits<std::int64_t>::min();
        return -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude == maxMagnitude) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

std::int64_t publicPortFrom(const char* vynPort) {
    if (vynPort == nullptr || *vynPort == '\0') return kDefaultPublicPort;
    return scanInteger(vynPort).value_or(kDefaultPublicPort);
}

} // namespace vyn
