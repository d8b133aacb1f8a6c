#pragma once
// Bytes written as lower-case hexadecimal text, the form of every token and key field
// the launcher makes.
#include <span>
#include <string>
#include <string_view>

namespace vyn::base {

std::string lowerHex(std::span<const unsigned char> bytes);
// Fills `out` exactly from lower-case hex; false on any other length or character.
bool fromLowerHex(std::string_view hex, std::span<unsigned char> out);

} // namespace vyn::base
