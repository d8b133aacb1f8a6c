// An exception that reaches the top of a connection is told once, and the server
// goes on.
#include "http/failure_report.hpp"
#include "http/io_threads.hpp"
#include "http/server.hpp"
#include "support/http_test_io.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace vyn {
namespace {

std::mutex linesLock;
std::vector<std::string> lines;

void collect(std::string_view line) {
    const std::lock_guard hold(linesLock);
    lines.emplace_back(line);
}

asio::awaitable<void> throwing(http::Exchange&) {
    throw std::runtime_error("no answer today");
    co_return;
}

TEST(FailureReport, AFailingHandlerIsToldOnceAndOnlyItsConnectionCloses) {
    http::setFailureSink(collect);
    asio::io_context io;
    http::IoThreads threads{1};
    http::Server server(
        tcp::acceptor(threads.context(), {asio::ip::make_address_v4("127.0.0.1"), 0}), throwing);
    server.start();
    test::runTask(io, [&]() -> asio::awaitable<void> {
        for (int i = 0; i < 2; ++i) {
            auto client = co_await test::connectTo(server.localEndpoint());
            beast::flat_buffer buffer;
            co_await test::sendRaw(client, "GET / HTTP/1.1\r\nHost: h\r\n\r\n");
            EXPECT_TRUE(co_await test::peerCloses(client, buffer));
        }
    }());
    http::setFailureSink(nullptr);
    const std::lock_guard hold(linesLock);
    EXPECT_EQ(lines, std::vector<std::string>(2, "a request handler failed: no answer today"));
}

} // namespace
} // namespace vyn
