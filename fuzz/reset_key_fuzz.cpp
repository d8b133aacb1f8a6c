// The installation key as offered in a reset request and compared: normalisation,
// matching in the clear, and the "key" member of the request body. The input is two
// keys separated by the first NUL byte.
#include "reset/key_matches.hpp"
#include "reset/normalised_key.hpp"
#include "reset/offered_key.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto nul = input.find('\0');
    const std::string_view a = input.substr(0, nul);
    const std::string_view b = nul == std::string_view::npos ? "" : input.substr(nul + 1);

    const std::string na = vyn::normalisedKey(a);
    const std::string nb = vyn::normalisedKey(b);
    if (na.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") != std::string::npos)
        fail("a normalised key holds more than A-Z and 0-9");
    if (vyn::normalisedKey(na) != na) fail("normalising twice changed the key");
    if (vyn::plainKeysMatch(a, b) != (!na.empty() && na == nb))
        fail("plain keys match other than by their normalised forms");
    (void)vyn::offeredKey(input);
    return 0;
}
