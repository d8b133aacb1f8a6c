#pragma once

namespace vyn {
// The Unicode simple upper-case mapping of one code point (one code point in, one
// out); code points without one, and values that are not code points, map to
// themselves.
char32_t simpleUpperCase(char32_t codePoint);
} // namespace vyn
