#pragma once
#include <string>
#include <string_view>

namespace vyn {

// Whether `offered` matches the installation key kept in the user folder. Both are
// normalised first (see normalisedKey); empty keys never match. A plain key found
// in the file is replaced by its verifier. May take a fraction of a second (the
// key derivation): call it off the I/O threads.
bool keyMatches(std::string_view offered);

// The same against the key file at `keyFile`.
bool keyMatchesFile(const std::string& keyFile, std::string_view offered);

// Whether two keys in the clear match: both normalised, neither empty, the same
// length, and every byte compared in constant time.
bool plainKeysMatch(std::string_view offered, std::string_view installed);

} // namespace vyn
