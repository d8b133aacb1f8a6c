#pragma once
// The installation key as kept in cheie.txt in the user folder: the key itself on
// one line, as an installer provisions it, or its verifier, which the launcher
// puts in its place the first time it reads a plain key.
#include "reset/key_verifier.hpp"

#include <string>
#include <string_view>
#include <variant>

namespace vyn {

inline constexpr const char* kInstallationKeyFile = "cheie.txt";

struct PlainKey {
    std::string text;
};
// No key (std::monostate), the key in the clear, or its verifier.
using StoredKey = std::variant<std::monostate, PlainKey, KeyVerifier>;

// What a key file's content holds. Surrounding white space is ignored; an empty
// content, more than one line, or a verifier line that is not well formed holds
// no key (a damaged verifier is never taken for a plain key).
StoredKey parseStoredKey(std::string_view content);

// Reads the key file at `path` under the key's own lock, held only for the read.
// A missing, unreadable or oversized file holds no key.
StoredKey readStoredKey(const std::string& path);

// Replaces the key file's content with the verifier: a new file, mode 0600, renamed
// over the old one, so a reader sees either the old content or the new. False when
// it could not be written; the old file is then left as it was.
bool writeKeyVerifier(const std::string& path, const KeyVerifier& verifier);

} // namespace vyn
