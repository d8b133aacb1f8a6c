#include "core/token.hpp"

#include <gtest/gtest.h>

TEST(Token, IsThirtyTwoLowerHexDigitsAndFreshEachTime) {
    const std::string a = vyn::newToken();
    const std::string b = vyn::newToken();
    for (const auto& t : {a, b, vyn::launchToken()}) {
        ASSERT_EQ(t.size(), 32u);
        EXPECT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos) << t;
    }
    EXPECT_NE(a, b);
    EXPECT_EQ(&vyn::launchToken(), &vyn::launchToken());
}
