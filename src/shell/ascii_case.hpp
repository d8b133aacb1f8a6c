#pragma once
#include <string>
#include <string_view>

namespace vyn::shell {

// Lower-cases the ASCII letters only: URL schemes and header values are ASCII, and a
// locale must not change how they compare.
inline std::string asciiLowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace vyn::shell
