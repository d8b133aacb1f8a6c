#include "core/public_listener.hpp"
#include "core/supervisor.hpp"

#include <gtest/gtest.h>

namespace {

namespace asio = vyn::asio;
using vyn::tcp;

TEST(PublicListener, BindsTheAskedPortWhenFree) {
    asio::io_context io;
    const int free = vyn::internalPort();
    const auto listener = vyn::bindPublicListener(io, free);
    ASSERT_TRUE(listener);
    EXPECT_EQ(listener->local_endpoint().port(), free);
    EXPECT_EQ(listener->local_endpoint().address(), asio::ip::address_v4::loopback());
}

TEST(PublicListener, FallsBackToASystemPickedPortNeverAWrappedOne) {
    asio::io_context io;
    tcp::acceptor busy(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    const std::int64_t busyPort = busy.local_endpoint().port();
    for (const std::int64_t asked : {busyPort, std::int64_t{-5}, std::int64_t{70000},
                                     std::int64_t{65536 + 8080}, std::int64_t{-65536}}) {
        SCOPED_TRACE(asked);
        const auto listener = vyn::bindPublicListener(io, asked);
        ASSERT_TRUE(listener);
        const std::int64_t got = listener->local_endpoint().port();
        EXPECT_NE(got, 0);
        EXPECT_NE(got, asked);
        EXPECT_NE(got, asked & 0xffff); // what a cast to 16 bits would have bound
    }
}

} // namespace
