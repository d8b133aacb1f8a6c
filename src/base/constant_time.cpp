#include "base/constant_time.hpp"

#include <openssl/crypto.h>

namespace vyn::base {
namespace {

bool sameBytes(const void* offered, std::size_t offeredSize, const void* secret,
               std::size_t secretSize) {
    if (offeredSize != secretSize || secretSize == 0) return false;
    return CRYPTO_memcmp(offered, secret, secretSize) == 0;
}

} // namespace

bool equalsInConstantTime(std::string_view offered, std::string_view secret) {
    return sameBytes(offered.data(), offered.size(), secret.data(), secret.size());
}

bool equalsInConstantTime(std::span<const unsigned char> offered,
                          std::span<const unsigned char> secret) {
    return sameBytes(offered.data(), offered.size(), secret.data(), secret.size());
}

} // namespace vyn::base
