#pragma once
// Bodies the tests send and expect, and their SHA-256 digests.
#include <cstddef>
#include <string>
#include <string_view>

namespace vyn::test {
// n bytes, byte i being i % 251: what the stand-in's /blob sends.
std::string patternBytes(std::size_t n);
// Lower-case hexadecimal SHA-256 of the bytes.
std::string sha256Hex(std::string_view bytes);
} // namespace vyn::test
