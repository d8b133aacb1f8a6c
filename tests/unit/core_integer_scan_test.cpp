#include "core/integer_scan.hpp"
#include "core/version.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct ScanCase {
    const char* text;
    std::optional<std::int64_t> value;
};

TEST(IntegerScan, ReadsOneIntegerTheWayAFormattedScanDoes) {
    constexpr auto none = std::nullopt;
    const ScanCase cases[] = {
        {"8080", 8080},
        {" 8080", 8080},
        {"\t\n 8080", 8080},
        {"8080x", 8080},
        {"8080 9090", 8080},
        {"+8080", 8080},
        {"-5", -5},
        {"99999", 99999},
        {"0", 0},
        {"0x2000", 8192},
        {"0X2000", 8192},
        {"0xfF", 255},
        {"-0x10", -16},
        {"0b101", 5},
        {"0B101", 5},
        {"0o17", 15},
        {"017", 15},
        {"08", 0},   // 8 is no octal digit: the number is the 0 before it
        {"0b12", 1}, // likewise for binary
        {"1_000", 1000},
        {"0x_1", 1}, // an underscore may follow a base prefix
        {"0_1", 1},  // ... or a leading 0, which is a digit
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", none},
        {"-9223372036854775809", none},
        {"18446744073709551616", none},
        {"0x8000000000000000", none},
        {"", none},
        {"   ", none},
        {"abc", none},
        {"x8080", none},
        {"-", none},
        {"- 5", none},
        {"0x", none},
        {"0b", none},
        {"0xg", none},
        {"_1", none},
        {"1__0", none},
        {"1_", none},
        {"0x_", none},
    };
    for (const ScanCase& c : cases) {
        EXPECT_EQ(vyn::scanInteger(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(IntegerScan, PublicPortDefaultsOnlyWhenNoIntegerIsGiven) {
    EXPECT_EQ(vyn::publicPortFrom(nullptr), vyn::kDefaultPublicPort);
    EXPECT_EQ(vyn::publicPortFrom(""), vyn::kDefaultPublicPort);
    EXPECT_EQ(vyn::publicPortFrom("abc"), vyn::kDefaultPublicPort);
    EXPECT_EQ(vyn::publicPortFrom("9223372036854775808"), vyn::kDefaultPublicPort);
    EXPECT_EQ(vyn::publicPortFrom(" 8080"), 8080);
    // Out of range stays out of range, so that binding it fails instead of wrapping.
    EXPECT_EQ(vyn::publicPortFrom("-5"), -5);
    EXPECT_EQ(vyn::publicPortFrom("99999"), 99999);
}

} // namespace
