#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace vyn {
// Reads one integer the way a formatted scan does: leading ASCII white space, an
// optional sign, digits with 0x/0o/0b prefixes (either case) or a leading 0 for
// octal, underscores between digits; trailing text ignored. nullopt when no
// integer can be read or it does not fit in 64 bits.
// The number ends at the first character that is not a digit of its base or an
// underscore, so "08" reads 0 and "8080x" reads 8080. An underscore must stand
// between two digits, or between a base prefix and a digit ("0x_1", "0_1"); "_1",
// "1__0", "1_" and a prefix with no digit ("0x") read nothing.
std::optional<std::int64_t> scanInteger(std::string_view text);
// The public port asked for by VYN_PORT's value (null or empty: the default).
// Out-of-range values are kept as they are so that binding them fails.
std::int64_t publicPortFrom(const char* vynPort);
} // namespace vyn
