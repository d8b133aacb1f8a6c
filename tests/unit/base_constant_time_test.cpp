// The one comparison of secrets: equal bytes match, anything else does not, and an
// empty secret lets nothing in.
#include "base/constant_time.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace vyn {
namespace {

TEST(EqualsInConstantTime, OnlyTheSameNonEmptyBytesMatch) {
    const std::string token = "0123456789abcdef0123456789abcdef";
    struct Case {
        const char* name;
        std::string offered;
        std::string secret;
        bool equal;
    };
    const Case cases[] = {
        {"the same", token, token, true},
        {"the last byte differs", token.substr(0, 31) + "e", token, false},
        {"the first byte differs", "1" + token.substr(1), token, false},
        {"one byte longer", token + "0", token, false},
        {"a prefix", token.substr(0, 31), token, false},
        {"empty offer", "", token, false},
        {"empty secret", token, "", false},
        {"both empty", "", "", false},
        {"upper case", "0123456789ABCDEF0123456789ABCDEF", token, false},
        {"a NUL inside counts", std::string("ab\0c", 4), std::string("ab\0d", 4), false},
        {"the same with a NUL", std::string("ab\0c", 4), std::string("ab\0c", 4), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base::equalsInConstantTime(c.offered, c.secret), c.equal) << c.name;
        EXPECT_EQ(base::equalsInConstantTime(c.secret, c.offered), c.equal)
            << c.name << ", swapped";
    }
}

TEST(EqualsInConstantTime, ComparesRawBytesToo) {
    const std::array<unsigned char, 4> hash{0x00, 0xff, 0x10, 0x80};
    std::array<unsigned char, 4> other = hash;
    EXPECT_TRUE(base::equalsInConstantTime(hash, other));
    other[3] = 0x81;
    EXPECT_FALSE(base::equalsInConstantTime(hash, other));
    EXPECT_FALSE(base::equalsInConstantTime(std::span<const unsigned char>(hash).first(3), hash));
}

} // namespace
} // namespace vyn
