// The installation key file: a verifier line must read back as itself once written,
// and text that starts like a verifier is never taken for a key in the clear.
#include "reset/installation_key.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto verifier = vyn::parseKeyVerifier(text)) {
        const auto again = vyn::parseKeyVerifier(vyn::formatKeyVerifier(*verifier));
        if (!again || again->iterations != verifier->iterations || again->salt != verifier->salt ||
            again->hash != verifier->hash)
            fail("a verifier does not read back as itself");
        // Only small counts: the real one takes a fraction of a second.
        if (verifier->iterations <= 16) (void)vyn::verifierAccepts(*verifier, "ABC123");
    }
    const auto stored = vyn::parseStoredKey(text);
    const auto start = text.find_first_not_of(" \t\r\n");
    if (start != std::string_view::npos && text.substr(start).starts_with(vyn::kVerifierPrefix) &&
        std::holds_alternative<vyn::PlainKey>(stored))
        fail("a damaged verifier was taken for a key in the clear");
    return 0;
}
