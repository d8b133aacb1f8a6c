// The launcher's small HTTP client: failures as values, redirects, one time limit
// over the whole exchange and a body cut to the wanted size.
#include "http/client.hpp"
#include "support/http_test_io.hpp"

#include <boost/asio/experimental/awaitable_operators.hpp>

#include <gtest/gtest.h>

namespace vyn {
namespace {

using namespace std::chrono_literals;
using namespace asio::experimental::awaitable_operators;

std::string urlOf(const test::TestListener& listener, std::string_view path) {
    return "http://127.0.0.1:" + std::to_string(listener.port()) + std::string(path);
}

TEST(HttpClient, ARefusedConnectionFailsAtOnce) {
    asio::io_context io;
    test::TestListener listener(io.get_executor());
    const auto url = urlOf(listener, "/__ping");
    listener.close();
    http::ClientRequest request;
    request.url = url;
    request.timeLimit = 1h; // a refusal must not wait for the limit
    const auto response = http::fetch(request);
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error(), asio::error::connection_refused);
}

TEST(HttpClient, RefusesWhatIsNotPlainHttp) {
    for (const char* url : {"https://127.0.0.1:1/", "not a url", "/relative"}) {
        http::ClientRequest request;
        request.url = url;
        EXPECT_FALSE(http::fetch(request)) << url;
    }
}

TEST(HttpClient, FollowsRedirectsKeepingItsHeaders) {
    asio::io_context io;
    test::TestListener listener(io.get_executor());
    http::ClientRequest request;
    request.url = urlOf(listener, "/start?x=1");
    request.headers = {{"X-Token", "t0k3n"}};
    std::vector<bhttp::request<bhttp::string_body>> seen;
    boost::system::result<http::ClientResponse> response;
    test::runTask(io, [&]() -> asio::awaitable<void> {
        auto backendSide = [&]() -> asio::awaitable<void> {
            const char* answers[] = {
                "HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 0\r\n\r\n",
                "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ndone",
            };
            for (const char* answer : answers) {
                auto stream = co_await listener.accept();
                beast::flat_buffer buffer;
                seen.push_back(co_await test::receiveRequest(stream, buffer));
                co_await test::sendRaw(stream, answer);
            }
        };
        auto clientSide = [&]() -> asio::awaitable<void> {
            response = co_await http::asyncFetch(request);
        };
        co_await (backendSide() && clientSide());
    }());
    ASSERT_TRUE(response) << response.error().message();
    EXPECT_EQ(response->status, 200u);
    EXPECT_EQ(response->body, "done");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].target(), "/start?x=1");
    EXPECT_EQ(seen[1].target(), "/next");
    EXPECT_EQ(seen[1]["X-Token"], "t0k3n");
}

TEST(HttpClient, OneTimeLimitCoversTheWholeExchange) {
    constexpr auto limit = 200ms;
    struct Case {
        const char* name;
        const char* answer;
        // How long the back-end takes before each answer. Each redirect comes well
        // within the limit, two of them only after it: only a limit over the whole
        // exchange ends it, however fast or slow the machine is.
        std::chrono::milliseconds pause;
    };
    const Case cases[] = {
        {"no answer at all", "", 0ms},
        {"a body that stops short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", 0ms},
        {"redirects, each within the limit",
         "HTTP/1.1 302 Found\r\nLocation: /again\r\nContent-Length: 0\r\n\r\n", limit * 3 / 5},
    };
    for (const auto& c : cases) {
        asio::io_context io;
        test::TestListener listener(io.get_executor());
        http::ClientRequest request;
        request.url = urlOf(listener, "/");
        request.timeLimit = limit;
        // Without the whole-exchange limit the client would give up following and
        // hand back the last redirect after these, about three limits later.
        request.maxRedirects = 5;
        boost::system::result<http::ClientResponse> response;
        test::runTask(io, [&]() -> asio::awaitable<void> {
            test::Signal finished(co_await asio::this_coro::executor);
            auto backendSide = [&]() -> asio::awaitable<void> {
                std::vector<beast::tcp_stream> open;
                for (;;) {
                    auto accepted = co_await (listener.accept() || finished.wait());
                    if (accepted.index() == 1) co_return;
                    open.push_back(std::move(std::get<0>(accepted)));
                    beast::flat_buffer buffer;
                    co_await test::receiveRequest(open.back(), buffer);
                    asio::steady_timer pause(co_await asio::this_coro::executor, c.pause);
                    auto paused =
                        co_await (pause.async_wait(asio::use_awaitable) || finished.wait());
                    if (paused.index() == 1) co_return;
                    co_await test::sendRaw(open.back(), c.answer);
                }
            };
            auto clientSide = [&]() -> asio::awaitable<void> {
                response = co_await http::asyncFetch(request);
                finished.raise();
            };
            co_await (backendSide() && clientSide());
        }());
        EXPECT_FALSE(response) << c.name;
        EXPECT_LE(listener.acceptedCount(), 2) << c.name;
    }
}

TEST(HttpClient, CutsTheBodyAfterMaxBodyBytes) {
    asio::io_context io;
    test::TestListener listener(io.get_executor());
    http::ClientRequest request;
    request.url = urlOf(listener, "/");
    request.timeLimit = 1h; // waiting for the rest of the body would never end
    request.maxBodyBytes = 16;
    boost::system::result<http::ClientResponse> response;
    test::runTask(io, [&]() -> asio::awaitable<void> {
        auto backendSide = [&]() -> asio::awaitable<void> {
            auto stream = co_await listener.accept();
            beast::flat_buffer buffer;
            co_await test::receiveRequest(stream, buffer);
            // Promises a long body and sends only part of it, then waits.
            co_await test::sendRaw(stream, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" +
                                               std::string(100, 'b'));
            co_await test::peerCloses(stream, buffer);
        };
        auto clientSide = [&]() -> asio::awaitable<void> {
            response = co_await http::asyncFetch(request);
        };
        co_await (backendSide() && clientSide());
    }());
    ASSERT_TRUE(response) << response.error().message();
    EXPECT_EQ(response->body, std::string(16, 'b'));
}

} // namespace
} // namespace vyn
