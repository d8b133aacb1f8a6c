#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace vyn {
// Reads one integer the way a formatted scan does: leading white space, an
// optional sign, digits with 0x/0o/0b prefixes or a leading 0 for octal,
// underscores between digits; trailing text ignored. nullopt when no integer can
// be read or it does not fit in 64 bits.
std::optional<std::int64_t> scanInteger(std::string_view text);
// The public port asked for by VYN_PORT's value (null or empty: the default).
// Out-of-range values are kept as they are so that binding them fails.
std::int64_t publicPortFrom(const char* vynPort);
} // namespace vyn
