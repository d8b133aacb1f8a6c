#include "reset/key_verifier.hpp"

#include "base/constant_time.hpp"
#include "base/hex.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <cstddef>
#include <span>

namespace vyn {
namespace {

// Splits off the text up to the next '$'; nullopt when there is none.
std::optional<std::string_view> takeField(std::string_view& rest) {
    const auto dollar = rest.find('$');
    if (dollar == std::string_view::npos) return std::nullopt;
    const std::string_view field = rest.substr(0, dollar);
    rest.remove_prefix(dollar + 1);
    return field;
}

std::optional<std::array<unsigned char, 32>>
derive(std::string_view normalised, std::span<const unsigned char> salt, int iterations) {
    std::array<unsigned char, 32> out{};
    if (PKCS5_PBKDF2_HMAC(normalised.data(), static_cast<int>(normalised.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(),
                          static_cast<int>(out.size()), out.data()) != 1) {
        return std::nullopt;
    }
    return out;
}

} // namespace

std::optional<KeyVerifier> parseKeyVerifier(std::string_view line) {
    if (!line.starts_with(kVerifierPrefix)) return std::nullopt;
    std::string_view rest = line.substr(kVerifierPrefix.size());
    const auto iterations = takeField(rest);
    const auto salt = takeField(rest);
    if (!iterations || !salt) return std::nullopt;

    KeyVerifier verifier;
    const char* end = iterations->data() + iterations->size();
    const auto [stop, error] = std::from_chars(iterations->data(), end, verifier.iterations);
    // from_chars takes no '+' or white space, and a '-' gives a count below one.
    if (iterations->empty() || error != std::errc{} || stop != end || verifier.iterations < 1) {
        return std::nullopt;
    }
    if (!base::fromLowerHex(*salt, verifier.salt) || !base::fromLowerHex(rest, verifier.hash)) {
        return std::nullopt;
    }
    return verifier;
}

std::string formatKeyVerifier(const KeyVerifier& verifier) {
    return std::string(kVerifierPrefix) + std::to_string(verifier.iterations) + "$" +
           base::lowerHex(verifier.salt) + "$" + base::lowerHex(verifier.hash);
}

std::optional<KeyVerifier> makeKeyVerifier(std::string_view normalised, int iterations) {
    KeyVerifier verifier;
    verifier.iterations = iterations;
    if (RAND_bytes(verifier.salt.data(), static_cast<int>(verifier.salt.size())) != 1) {
        return std::nullopt;
    }
    const auto hash = derive(normalised, verifier.salt, iterations);
    if (!hash) return std::nullopt;
    verifier.hash = *hash;
    return verifier;
}

bool verifierAccepts(const KeyVerifier& verifier, std::string_view normalised) {
    const auto hash = derive(normalised, verifier.salt, verifier.iterations);
    return hash && base::equalsInConstantTime(*hash, verifier.hash);
}

} // namespace vyn
