// Reads that tell the event loop they drained the socket, and reads taken back
// from it: whatever the peer does next, the next read still hears it.
#include "http/drained_read.hpp"
#include "support/http_test_io.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace vyn {
namespace {

using boost::system::error_code;
using namespace std::chrono_literals;

// One read through `reader`, given up (and the socket closed) after the step limit.
asio::awaitable<std::pair<error_code, std::string>>
readOnce(http::DrainingReader& reader, tcp::socket& socket, std::size_t room) {
    std::string bytes(room, '\0');
    asio::steady_timer limit(co_await asio::this_coro::executor, test::kStepLimit);
    limit.async_wait([&socket](error_code ec) {
        if (!ec) socket.close(ec);
    });
    auto [ec, n] =
        co_await reader.async_read_some(asio::buffer(bytes), asio::as_tuple(asio::use_awaitable));
    limit.cancel();
    bytes.resize(n);
    co_return std::pair{ec, bytes};
}

// Sends `bytes` once the reader has had time to wait for them, so that its read
// completes from the loop's notification, the case in which it gives the hint.
void sendLater(beast::tcp_stream& peer, std::string bytes) {
    asio::co_spawn(
        peer.get_executor(),
        [&peer, bytes]() -> asio::awaitable<void> {
            asio::steady_timer pause(co_await asio::this_coro::executor, 20ms);
            co_await pause.async_wait(asio::use_awaitable);
            co_await test::sendRaw(peer, bytes);
        },
        asio::detached);
}

TEST(DrainedRead, TheNextReadHearsWhateverThePeerDoesNext) {
    enum class Next { speaksLater, speaksAtOnce, closes };
    struct Case {
        const char* name;
        std::size_t firstRoom; // a read with room to spare drains the socket
        Next next;
        const char* secondRead;
        bool endOfStream;
    };
    const Case cases[] = {
        {"speaks once the next read waits", 64, Next::speaksLater, "def", false},
        {"speaks before the next read starts", 64, Next::speaksAtOnce, "def", false},
        {"closes", 64, Next::closes, "", true},
        {"first read left bytes behind", 2, Next::speaksLater, "c", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        asio::io_context io;
        test::runTask(io, [&]() -> asio::awaitable<void> {
            test::TestListener listener(co_await asio::this_coro::executor);
            auto peer = co_await test::connectTo(listener.endpoint());
            auto accepted = co_await listener.accept();
            tcp::socket socket = accepted.release_socket();
            http::DrainingReader reader(socket);

            sendLater(peer, "abc");
            auto [firstError, first] = co_await readOnce(reader, socket, c.firstRoom);
            EXPECT_FALSE(firstError);
            EXPECT_EQ(first, std::string("abc").substr(0, c.firstRoom));

            switch (c.next) {
            case Next::speaksLater:
                sendLater(peer, "def");
                break;
            case Next::speaksAtOnce:
                co_await test::sendRaw(peer, "def");
                break;
            case Next::closes:
                peer.socket().shutdown(tcp::socket::shutdown_send);
                break;
            }
            auto [secondError, second] = co_await readOnce(reader, socket, 64);
            EXPECT_EQ(secondError == asio::error::eof, c.endOfStream) << secondError.message();
            if (!c.endOfStream) {
                EXPECT_FALSE(secondError) << secondError.message();
                EXPECT_EQ(second, c.secondRead);
            }
            // What the peer said last, when the second read did not take it, comes
            // next (and its send ends before the peer goes).
            if (c.next == Next::speaksLater && second != "def") {
                auto [lastError, last] = co_await readOnce(reader, socket, 64);
                EXPECT_EQ(last, "def") << lastError.message();
            }
        }());
    }
}

// A connected pair of loopback sockets on `io`, made without running it.
std::pair<tcp::socket, tcp::socket> connectedPair(asio::io_context& io) {
    tcp::acceptor acceptor(io, {asio::ip::address_v4::loopback(), 0});
    tcp::socket peer(io);
    peer.connect(acceptor.local_endpoint());
    return {acceptor.accept(), std::move(peer)};
}

TEST(DrainedRead, AWithdrawnReadNeverCompletesAndTakesNothing) {
    asio::io_context io;
    auto [socket, peer] = connectedPair(io);
    char first[8];
    bool firstCompleted = false;
    socket.async_read_some(asio::buffer(first),
                           [&](error_code, std::size_t) { firstCompleted = true; });

    ASSERT_TRUE(http::withdrawLoneRead(socket));
    // With the read gone the loop has no work left, so it stops at once instead of
    // waiting out the bound.
    io.run_for(test::kStepLimit);
    EXPECT_TRUE(io.stopped());
    EXPECT_FALSE(firstCompleted);

    // The peer's bytes go to the next read, whole.
    asio::write(peer, asio::buffer(std::string_view("xyz")));
    std::string next(8, '\0');
    std::size_t got = 0;
    socket.async_read_some(asio::buffer(next), [&](error_code ec, std::size_t n) {
        EXPECT_FALSE(ec) << ec.message();
        got = n;
    });
    io.restart();
    io.run_for(test::kStepLimit);
    EXPECT_EQ(next.substr(0, got), "xyz");
    EXPECT_FALSE(firstCompleted);
}

TEST(DrainedRead, AReadWithCompanyIsNotWithdrawn) {
    asio::io_context io;
    auto [socket, peer] = connectedPair(io);
    char a[1], b[8];
    std::string order;
    socket.async_read_some(asio::buffer(a),
                           [&](error_code, std::size_t n) { order += std::string(a, n); });
    socket.async_read_some(asio::buffer(b),
                           [&](error_code, std::size_t n) { order += std::string(b, n); });

    EXPECT_FALSE(http::withdrawLoneRead(socket));
    asio::write(peer, asio::buffer(std::string_view("xyz")));
    io.run_for(test::kStepLimit);
    EXPECT_EQ(order, "xyz");
}

} // namespace
} // namespace vyn
