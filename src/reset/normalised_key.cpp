#include "reset/normalised_key.hpp"

#include "base/ascii_case.hpp"

namespace vyn {

std::string normalisedKey(std::string_view text) {
    // Of all code points outside ASCII, only two upper-case into A-Z or 0-9: U+0131
    // (dotless i, C4 B1) to I and U+017F (long s, C5 BF) to S. A byte of a longer UTF-8
    // sequence is never ASCII nor C4 or C5 followed by those, so scanning bytes for them
    // keeps exactly what decoding, upper-casing and filtering would, valid UTF-8 or not.
    std::string kept;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = base::asciiUpper(text[i]);
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            kept.push_back(c);
        } else if (i + 1 < text.size() && text.substr(i, 2) == "\xC4\xB1") {
            kept.push_back('I');
            ++i;
        } else if (i + 1 < text.size() && text.substr(i, 2) == "\xC5\xBF") {
            kept.push_back('S');
            ++i;
        }
    }
    return kept;
}

} // namespace vyn
