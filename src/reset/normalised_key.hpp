#pragma once
#include <string>
#include <string_view>

namespace vyn {
// A key as it is compared: upper-cased code point by code point with the Unicode
// simple mappings, then only ASCII A-Z and 0-9 kept, in order. So letter case,
// spaces, dashes, punctuation and letters of other scripts never matter. Bytes
// that are not well-formed UTF-8 are dropped.
std::string normalisedKey(std::string_view text);
} // namespace vyn
