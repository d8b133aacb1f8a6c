#include "core/token.hpp"

#include "base/hex.hpp"

#include <unistd.h>
#if defined(__APPLE__)
#include <sys/random.h> // getentropy
#endif

#include <array>
#include <cstdio>
#include <cstdlib>

namespace vyn {

std::string newToken() {
    std::array<unsigned char, 16> bytes{};
    // Straight from the operating system's secure source; this also spares start-up
    // the set-up of a user-space generator.
    if (::getentropy(bytes.data(), bytes.size()) != 0) {
        // A token made from a weaker source would be guessable; refusing to run is safer.
        std::fputs("fatal: the secure random source failed\n", stderr);
        std::abort();
    }
    return base::lowerHex(bytes);
}

const std::string& launchToken() {
    // Made during static initialisation, before any second thread exists.
    static const std::string token = newToken();
    return token;
}

namespace {
[[maybe_unused]] const std::string& madeAtStart = launchToken();
}

} // namespace vyn
