#pragma once
// The one comparison of secrets (tokens, keys, key hashes): every byte pair is looked
// at, so the time taken never tells where an offered value first differs.
#include <span>
#include <string_view>

namespace vyn::base {

// Whether `offered` equals `secret`. Their lengths are not secret: values of different
// length are unequal at once. An empty value never matches: an empty secret is one
// that was never set, and must not let an empty offer in.
bool equalsInConstantTime(std::string_view offered, std::string_view secret);
bool equalsInConstantTime(std::span<const unsigned char> offered,
                          std::span<const unsigned char> secret);

} // namespace vyn::base
