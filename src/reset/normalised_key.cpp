#include "reset/normalised_key.hpp"

#include "reset/simple_upper_case.hpp"
#include "reset/utf8_code_points.hpp"

namespace vyn {

std::string normalisedKey(std::string_view text) {
    std::string kept;
    while (!text.empty()) {
        const Utf8Step step = readUtf8(text);
        text.remove_prefix(step.length);
        if (!step.codePoint) continue;
        // Upper-casing first lets U+0131 (dotless i) and U+017F (long s) count as I and S.
        const char32_t upper = simpleUpperCase(*step.codePoint);
        if ((upper >= U'A' && upper <= U'Z') || (upper >= U'0' && upper <= U'9')) {
            kept.push_back(static_cast<char>(upper));
        }
    }
    return kept;
}

} // namespace vyn
