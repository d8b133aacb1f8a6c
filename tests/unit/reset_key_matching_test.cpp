#include "reset/key_matches.hpp"
#include "reset/normalised_key.hpp"
#include "reset/offered_key.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

namespace vyn {
namespace {

// The meaning of normalisedKey spelled out the long way, as the reference it is
// checked against: decode UTF-8 (a byte that starts no well-formed sequence is
// skipped), upper-case each code point with the Unicode simple mapping, keep A-Z
// and 0-9.
struct UpperCaseRun {
    std::uint32_t first;
    std::uint16_t count;
    std::uint8_t stride;
    std::int32_t offset;
};

constexpr UpperCaseRun kRuns[] = {
#include "simple_upper_case_table.inc"
};

char32_t simpleUpperCase(char32_t codePoint) {
    const auto cp = static_cast<std::uint32_t>(codePoint);
    auto after =
        std::upper_bound(std::begin(kRuns), std::end(kRuns), cp,
                         [](std::uint32_t c, const UpperCaseRun& r) { return c < r.first; });
    if (after == std::begin(kRuns)) return codePoint;
    const UpperCaseRun& run = *std::prev(after);
    const std::uint32_t distance = cp - run.first;
    if (distance % run.stride != 0 || distance / run.stride >= run.count) return codePoint;
    return static_cast<char32_t>(static_cast<std::int64_t>(cp) + run.offset);
}

struct Utf8Step {
    std::optional<char32_t> codePoint;
    std::size_t length;
};

Utf8Step readUtf8(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07, smallest = 0x10000;
    } else {
        return {std::nullopt, 1};
    }
    if (text.size() < length) return {std::nullopt, 1};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {std::nullopt, 1};
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {std::nullopt, 1};
    return {cp, length};
}

std::string referenceNormalisedKey(std::string_view text) {
    std::string kept;
    while (!text.empty()) {
        const Utf8Step step = readUtf8(text);
        text.remove_prefix(step.length);
        if (!step.codePoint) continue;
        const char32_t upper = simpleUpperCase(*step.codePoint);
        if ((upper >= U'A' && upper <= U'Z') || (upper >= U'0' && upper <= U'9'))
            kept.push_back(static_cast<char>(upper));
    }
    return kept;
}

// UTF-8 bytes of any value up to U+10FFFF, surrogates included (which makes them
// ill-formed, as a careless encoder would).
std::string utf8Of(std::uint32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

TEST(NormalisedKey, EqualsDecodingUpperCasingAndFilteringForEveryCodePoint) {
    for (std::uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        const std::string text = "a" + utf8Of(cp) + "1";
        ASSERT_EQ(normalisedKey(text), referenceNormalisedKey(text)) << std::hex << cp;
    }
}

TEST(NormalisedKey, EqualsTheReferenceOnIllFormedBytes) {
    // Every sequence of up to four bytes drawn from the ones that decide how UTF-8 is
    // read: ASCII of each kind, continuation bytes (the two that follow C4 and C5 among
    // them), and leads of every length, valid or not.
    const unsigned char interesting[] = {0x00, 0x2D, 0x37, 0x49, 0x69, 0x7F, 0x80,
                                         0xB1, 0xBF, 0xC0, 0xC2, 0xC4, 0xC5, 0xDF,
                                         0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    const std::size_t n = std::size(interesting);
    std::string text;
    for (std::size_t length = 1; length <= 4; ++length) {
        std::vector<std::size_t> digit(length, 0);
        for (;;) {
            text.clear();
            for (std::size_t d : digit)
                text += static_cast<char>(interesting[d]);
            ASSERT_EQ(normalisedKey(text), referenceNormalisedKey(text))
                << ::testing::PrintToString(text);
            std::size_t i = 0;
            while (i < length && ++digit[i] == n)
                digit[i++] = 0;
            if (i == length) break;
        }
    }
}

TEST(NormalisedKey, KeepsOnlyUpperCasedAsciiLettersAndDigits) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"abcd-1234-efgh", "ABCD1234EFGH"},
        {"  Ab Cd\t12 ", "ABCD12"},
        {"a.b,c;d!e?f/g", "ABCDEFG"},
        {"----", ""},
        {"", ""},
        {"\xC4\xB1stanbul", "ISTANBUL"}, // U+0131 dotless i upper-cases to I
        {"\xC5\xBF"
         "ecret",
         "SECRET"},             // U+017F long s upper-cases to S
        {"k\xE2\x84\xAA", "K"}, // U+212A Kelvin sign is already upper case
        {"stra\xC3\x9F"
         "e",
         "STRAE"},                                   // U+00DF has no one-code-point upper case
        {"\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87-7", "7"}, // Cyrillic letters are dropped
        {"\xEF\xBC\xA1\xEF\xBC\x91", ""},            // full-width A and 1 are not ASCII
        {"\xD9\xA3", ""},                            // Arabic-Indic digit three
        {"ab\xFF"
         "cd",
         "ABCD"},                     // a byte that never starts UTF-8
        {"ab\xC3", "AB"},             // a sequence cut short at the end
        {"a\xE2\x84z", "AZ"},         // cut short before the next character
        {"a\xC0\xB1z", "AZ"},         // overlong form of '1'
        {"a\xED\xA0\x80z", "AZ"},     // an encoded surrogate
        {"a\xF4\x90\x80\x80z", "AZ"}, // beyond U+10FFFF
        {std::string_view("a\0b", 3), "AB"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(normalisedKey(text), expected) << text;
}

TEST(SimpleUpperCase, MapsOneCodePointToOne) {
    EXPECT_EQ(simpleUpperCase(U'a'), U'A');
    EXPECT_EQ(simpleUpperCase(U'Z'), U'Z');
    EXPECT_EQ(simpleUpperCase(0x0131), U'I');
    EXPECT_EQ(simpleUpperCase(0x017F), U'S');
    EXPECT_EQ(simpleUpperCase(0x00E9), 0x00C9);   // é
    EXPECT_EQ(simpleUpperCase(0x0101), 0x0100);   // a run with a stride of two
    EXPECT_EQ(simpleUpperCase(0x0100), 0x0100);   // ... whose other members stay
    EXPECT_EQ(simpleUpperCase(0x03C3), 0x03A3);   // σ
    EXPECT_EQ(simpleUpperCase(0x1F80), 0x1F88);   // full upper case expands; simple doesn't
    EXPECT_EQ(simpleUpperCase(0x00DF), 0x00DF);   // ß has no simple mapping
    EXPECT_EQ(simpleUpperCase(0x1E943), 0x1E921); // Adlam, outside the first plane
    EXPECT_EQ(simpleUpperCase(0x110000), 0x110000);
}

TEST(PlainKeysMatch, IgnoresCaseSpacingAndPunctuationOnly) {
    struct Case {
        std::string_view offered, installed;
        bool matches;
    };
    const Case cases[] = {
        {"ABCD-1234", "ABCD-1234", true},
        {"abcd1234", "ABCD-1234", true},
        {" a b c d - 1 2 3 4 ", "ABCD-1234", true},
        {"ab.cd/12_34", "ABCD-1234", true},
        {"\xC4\xB1\xC5\xBF-9", "IS9", true},
        {"ABCD-1235", "ABCD-1234", false},
        {"ABCD-123", "ABCD-1234", false}, // a prefix is not enough
        {"ABCD-12345", "ABCD-1234", false},
        {"ABCD\xD0\x96-1234", "ABCD-1234", true}, // other scripts are dropped, not compared
        {"", "ABCD-1234", false},
        {"-- ..", "ABCD-1234", false}, // only punctuation
        {"-- ..", "-- ..", false},     // even when the installed key is so too
        {"ABCD-1234", "", false},
        {"", "", false},
        {"\xFF\xFE", "\xFF\xFE", false}, // nothing left of invalid UTF-8
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plainKeysMatch(c.offered, c.installed), c.matches)
            << '"' << c.offered << "\" against \"" << c.installed << '"';
    }
}

TEST(OfferedKey, TakesTheKeyMemberWhateverItsCase) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"({"key":"AB-12"})", "AB-12"},
        {R"({"KEY":"AB-12","other":1})", "AB-12"},
        {R"({"kEy":"first","Key":"last"})", "last"}, // the last match wins
        {R"({"key":"first","key":"last"})", "last"},
        {"{\"\xE2\x84\xAA"
         "ey\":\"kelvin\"}",
         "kelvin"}, // U+212A folds to k
        {R"({"keys":"x","ke":"y"})", ""},
        {R"({"key":5})", ""},
        {R"({"key":null})", ""},
        {R"(["key","x"])", ""},
        {R"("key")", ""},
        {"key=AB-12", ""},
        {R"({"key":"AB-12"} trailing)", ""},
        {"", ""},
        {R"({"key":"\u0131x"})", "\xC4\xB1x"},
    };
    for (const auto& [body, expected] : cases)
        EXPECT_EQ(offeredKey(body), expected) << body;
}

} // namespace
} // namespace vyn
