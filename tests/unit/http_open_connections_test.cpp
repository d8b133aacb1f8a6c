// Open connections kept by a server: the bound per peer address, and cutting off
// connections by the label a handler gave them.
#include "http/answers.hpp"
#include "http/io_threads.hpp"
#include "http/open_connections.hpp"
#include "http/server.hpp"
#include "support/http_test_io.hpp"

#include <gtest/gtest.h>

#include <atomic>

namespace vyn {
namespace {

using namespace std::chrono_literals;
using test::runTask;

const auto kLoopback = asio::ip::make_address("127.0.0.1");

// Targets "/<kind>/<label>": every request labels its connection; "quick" answers at
// once, "slow" once the test lets it (`slowMayEnd`), "stream" sends a first piece of an
// endless answer and then waits for the client.
http::Handler labellingHandler(std::shared_ptr<http::OpenConnections> connections,
                               std::atomic<int>* slowStarted, std::atomic<bool>* slowMayEnd) {
    return [connections, slowStarted, slowMayEnd](http::Exchange& ex) -> asio::awaitable<void> {
        const std::string target(ex.header().target());
        const std::string kind = target.substr(1, target.rfind('/') - 1);
        connections->label(ex.stream, target.substr(target.rfind('/') + 1));
        if (kind == "stream") {
            ex.keepAlive = false;
            co_await asio::async_write(
                ex.stream.socket(),
                asio::buffer(std::string_view(
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nfirst\r\n")),
                asio::as_tuple(asio::use_awaitable));
            co_await ex.stream.socket().async_wait(tcp::socket::wait_read,
                                                   asio::as_tuple(asio::use_awaitable));
            co_return;
        }
        if (kind == "slow") {
            ++*slowStarted;
            asio::steady_timer work(co_await asio::this_coro::executor);
            for (int i = 0; i < 2000 && !*slowMayEnd; ++i) { // bounded: 10 s at most
                work.expires_after(5ms);
                co_await work.async_wait(asio::as_tuple(asio::use_awaitable));
            }
        }
        bhttp::response<bhttp::string_body> answer{bhttp::status::ok, 11};
        answer.body() = kind;
        co_await http::writeAnswer(ex, std::move(answer));
    };
}

class OpenConnectionsTest : public ::testing::Test {
  protected:
    void start(std::size_t perPeer) {
        connections = std::make_shared<http::OpenConnections>(perPeer);
        http::ServerOptions options;
        options.loops = threads.executors();
        options.connections = connections;
        tcp::acceptor acceptor(threads.context(), tcp::endpoint(kLoopback, 0));
        server = std::make_unique<http::Server>(
            std::move(acceptor), labellingHandler(connections, &slowStarted, &slowMayEnd), options);
        server->start();
    }

    asio::awaitable<std::string> ask(beast::tcp_stream& client, beast::flat_buffer& buffer,
                                     std::string target) {
        co_await test::sendRaw(client, "GET " + target + " HTTP/1.1\r\nHost: h\r\n\r\n");
        co_return (co_await test::receiveResponse(client, buffer)).body();
    }

    // Bounded: a condition that never comes true fails the step.
    asio::awaitable<bool> until(std::function<bool()> condition) {
        asio::steady_timer pause(co_await asio::this_coro::executor);
        for (int i = 0; i < 1000 && !condition(); ++i) {
            pause.expires_after(10ms);
            co_await pause.async_wait(asio::use_awaitable);
        }
        co_return condition();
    }

    asio::io_context io;
    http::IoThreads threads{2};
    std::shared_ptr<http::OpenConnections> connections;
    std::unique_ptr<http::Server> server;
    std::atomic<int> slowStarted = 0;
    std::atomic<bool> slowMayEnd = false;
};

TEST_F(OpenConnectionsTest, APeerOverItsBoundIsClosedAtOnceAndAdmittedAgainOnceOneCloses) {
    start(2);
    runTask(io, [&]() -> asio::awaitable<void> {
        const auto at = server->localEndpoint();
        beast::flat_buffer b1, b2, b3, b4;
        auto first = co_await test::connectTo(at);
        auto second = co_await test::connectTo(at);
        EXPECT_EQ(co_await ask(first, b1, "/quick/x"), "quick");
        EXPECT_EQ(co_await ask(second, b2, "/quick/x"), "quick");

        auto third = co_await test::connectTo(at);
        EXPECT_TRUE(co_await test::peerCloses(third, b3));
        EXPECT_EQ(connections->openFrom(kLoopback), 2u);

        first.close();
        EXPECT_TRUE(co_await until([&] { return connections->openFrom(kLoopback) == 1; }));
        auto fourth = co_await test::connectTo(at);
        EXPECT_EQ(co_await ask(fourth, b4, "/quick/x"), "quick");
    }());
}

TEST_F(OpenConnectionsTest, CuttingOffALabelClosesItsIdleAndStreamingConnectionsOnly) {
    start(32);
    runTask(io, [&]() -> asio::awaitable<void> {
        const auto at = server->localEndpoint();
        beast::flat_buffer idleBuffer, streamBuffer, slowBuffer, otherBuffer;
        auto idle = co_await test::connectTo(at);
        EXPECT_EQ(co_await ask(idle, idleBuffer, "/quick/old"), "quick");
        auto other = co_await test::connectTo(at);
        EXPECT_EQ(co_await ask(other, otherBuffer, "/quick/new"), "quick");
        auto stream = co_await test::connectTo(at);
        co_await test::sendRaw(stream, "GET /stream/old HTTP/1.1\r\nHost: h\r\n\r\n");
        EXPECT_NE((co_await test::receiveSome(stream, streamBuffer)).find("first"),
                  std::string::npos);
        streamBuffer.clear();
        auto slow = co_await test::connectTo(at);
        co_await test::sendRaw(slow, "GET /slow/old HTTP/1.1\r\nHost: h\r\n\r\n");
        EXPECT_TRUE(co_await until([&] { return slowStarted == 1; }));

        connections->cutOff([](std::string_view label) { return label == "old"; }, 2s);
        // The slow exchange is still under way at the cut-off, whatever the machine's speed.
        slowMayEnd = true;

        EXPECT_TRUE(co_await test::peerCloses(idle, idleBuffer)) << "waiting for a request";
        // An exchange under way finishes, and its connection then serves no other.
        EXPECT_EQ((co_await test::receiveResponse(slow, slowBuffer)).body(), "slow");
        EXPECT_TRUE(co_await test::peerCloses(slow, slowBuffer));
        EXPECT_TRUE(co_await test::peerCloses(stream, streamBuffer)) << "a stream never ends";
        EXPECT_EQ(co_await ask(other, otherBuffer, "/quick/new"), "quick");
        EXPECT_TRUE(co_await until([&] { return connections->openFrom(kLoopback) == 1; }));
    }());
}

} // namespace
} // namespace vyn
