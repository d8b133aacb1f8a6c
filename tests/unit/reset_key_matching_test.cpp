#include "reset/key_matches.hpp"
#include "reset/normalised_key.hpp"
#include "reset/offered_key.hpp"
#include "reset/simple_upper_case.hpp"

#include <gtest/gtest.h>

namespace vyn {
namespace {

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
