#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace vyn {

// One step of reading UTF-8: the code point that starts at `text[0]` and how many
// bytes it took. A byte that does not start a well-formed sequence (stray
// continuation, overlong form, surrogate, beyond U+10FFFF, cut short) gives no code
// point and a length of 1, so a reader moves past it and resynchronises.
struct Utf8Step {
    std::optional<char32_t> codePoint;
    std::size_t length;
};

// Requires a non-empty `text`.
Utf8Step readUtf8(std::string_view text);

} // namespace vyn
