#pragma once
// The stored form of the installation key: "pbkdf2-sha256$ITERATIONS$SALT$HASH",
// PBKDF2-HMAC-SHA256 over the normalised key, salt and hash in lower-case hex.
// Whoever reads it cannot recover a short key from it, yet an offered key can
// still be checked.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vyn {

inline constexpr int kVerifierIterations = 600000;
inline constexpr std::string_view kVerifierPrefix = "pbkdf2-sha256$";

struct KeyVerifier {
    int iterations = kVerifierIterations;
    std::array<unsigned char, 16> salt{};
    std::array<unsigned char, 32> hash{};
};

// nullopt unless `line` is exactly the stored form: a positive decimal count that
// fits an int, 16 salt bytes and 32 hash bytes, in lower-case hex.
std::optional<KeyVerifier> parseKeyVerifier(std::string_view line);
std::string formatKeyVerifier(const KeyVerifier& verifier);

// A verifier for `normalised` with a fresh random salt; nullopt when the random
// source or the derivation fails.
std::optional<KeyVerifier> makeKeyVerifier(std::string_view normalised,
                                           int iterations = kVerifierIterations);

// Whether `normalised` derives to the stored hash; the two hashes are compared in
// constant time. Takes as long as the derivation (a fraction of a second).
bool verifierAccepts(const KeyVerifier& verifier, std::string_view normalised);

} // namespace vyn
