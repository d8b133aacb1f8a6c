#include "lan/token_equals.hpp"

#include <openssl/crypto.h>

namespace vyn {

bool tokenEquals(std::string_view presented, std::string_view token) {
    if (presented.size() != token.size()) return false;
    return CRYPTO_memcmp(presented.data(), token.data(), token.size()) == 0;
}

} // namespace vyn
