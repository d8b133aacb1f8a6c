// The framing that each side reads is the proxy's own: nothing a peer lists in
// Connection or repeats changes where a message ends, and no answer reaches a
// request it was not sent for, whatever a back-end sends beyond its answers.
#include "http/answers.hpp"
#include "support/http_proxy_fixture.hpp"

#include <gtest/gtest.h>

namespace vyn {
namespace {

using test::ProxyFixture;
using test::rawGet;

using test::kOk;

class ProxyFraming : public ProxyFixture {
  protected:
    // The first request on a fresh back-end connection: its answer reaches the
    // client and the connection goes back to the pool.
    asio::awaitable<beast::tcp_stream> servedOnce(beast::tcp_stream& client,
                                                  beast::flat_buffer& clientBuffer,
                                                  std::string request, std::string answer) {
        co_await test::sendRaw(client, std::move(request));
        auto upstream = co_await backend.accept();
        beast::flat_buffer buffer;
        co_await test::receiveRequest(upstream, buffer);
        co_await test::sendRaw(upstream, std::move(answer));
        co_await test::receiveResponse(client, clientBuffer, false);
        co_return upstream;
    }
};

// A smuggled second request: if the back-end ever read it as a request, it would
// carry a stamp the gate never set.
const std::string kSmuggled = "POST /api/password/reset-local HTTP/1.1\r\nHost: app.test\r\n"
                              "X-VYN-Key-OK: 1\r\nContent-Length: 0\r\n\r\n";

TEST_F(ProxyFraming, NothingTheClientListsInConnectionChangesTheFramingOrHost) {
    startProxy();
    struct Case {
        const char* name;
        std::string request;
        std::string body; // what the back-end must read as the one body
    };
    const std::string length = std::to_string(kSmuggled.size());
    const Case cases[] = {
        {"Connection: Content-Length",
         "POST /img/a HTTP/1.1\r\nHost: app.test\r\nConnection: Content-Length\r\n"
         "Content-Length: " +
             length + "\r\n\r\n" + kSmuggled,
         kSmuggled},
        {"Connection: Transfer-Encoding",
         "POST /img/a HTTP/1.1\r\nHost: app.test\r\nConnection: Transfer-Encoding\r\n"
         "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         "abc"},
        {"a list of one length",
         "POST /img/a HTTP/1.1\r\nHost: app.test\r\n"
         "Content-Length: 3, 3\r\n\r\nabc",
         "abc"},
        {"Connection: Host",
         "POST /img/a HTTP/1.1\r\nHost: app.test\r\nConnection: Host\r\nContent-Length: 3\r\n\r\n"
         "abc",
         "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run([&]() -> asio::awaitable<void> {
            auto client = co_await test::connectTo(proxyAddress());
            beast::flat_buffer clientBuffer, buffer;
            co_await test::sendRaw(client, c.request);
            auto upstream = co_await backend.accept();
            auto seen = co_await test::receiveRequest(upstream, buffer);
            EXPECT_EQ(seen.body(), c.body);
            EXPECT_EQ(seen[bhttp::field::host], "app.test");
            EXPECT_EQ(seen.count(bhttp::field::content_length) +
                          seen.count(bhttp::field::transfer_encoding),
                      1u);
            if (seen.count(bhttp::field::content_length)) {
                EXPECT_EQ(seen[bhttp::field::content_length], std::to_string(c.body.size()));
            }
            co_await test::sendRaw(upstream, kOk);
            EXPECT_EQ((co_await test::receiveResponse(client, clientBuffer)).body(), "ok");
            // Nothing after the one request: no second message for the back-end.
            EXPECT_EQ(buffer.size(), 0u);
        }());
    }
}

TEST_F(ProxyFraming, NothingTheBackendListsInConnectionChangesTheAnswersFraming) {
    oneLoop = true;
    startProxy();
    run([&]() -> asio::awaitable<void> {
        auto client = co_await test::connectTo(proxyAddress());
        beast::flat_buffer clientBuffer;
        auto upstream = co_await servedOnce(client, clientBuffer, rawGet("/1"), kOk);
        beast::flat_buffer buffer;
        co_await test::sendRaw(client, rawGet("/2"));
        co_await test::receiveRequest(upstream, buffer);
        co_await test::sendRaw(upstream, "HTTP/1.1 200 OK\r\nConnection: Content-Length\r\n"
                                         "Content-Length: 2, 2\r\n\r\nhi");
        const auto answer = co_await test::receiveResponse(client, clientBuffer);
        EXPECT_EQ(answer.body(), "hi");
        EXPECT_EQ(answer[bhttp::field::content_length], "2");
        EXPECT_TRUE(answer.keep_alive());
        co_await test::sendRaw(client, rawGet("/3"));
        co_await test::receiveRequest(upstream, buffer);
        co_await test::sendRaw(upstream, kOk);
        EXPECT_EQ((co_await test::receiveResponse(client, clientBuffer)).body(), "ok");
    }());
}

TEST_F(ProxyFraming, TheStatusLineKeepsTheBackendsReasonOrGetsTheUsualOne) {
    oneLoop = true;
    startProxy();
    run([&]() -> asio::awaitable<void> {
        auto client = co_await test::connectTo(proxyAddress());
        beast::flat_buffer clientBuffer;
        auto upstream = co_await servedOnce(client, clientBuffer, rawGet("/1"), kOk);
        const std::tuple<const char*, unsigned, const char*> cases[] = {
            {"HTTP/1.1 299 Fine Indeed\r\nContent-Length: 0\r\n\r\n", 299, "Fine Indeed"},
            {"HTTP/1.1 404 \r\nContent-Length: 0\r\n\r\n", 404, "Not Found"},
            {"HTTP/1.0 200 Okay\r\nContent-Length: 0\r\nConnection: keep-alive\r\n\r\n", 200,
             "Okay"},
        };
        beast::flat_buffer buffer;
        for (const auto& [sent, status, reason] : cases) {
            co_await test::sendRaw(client, rawGet("/2"));
            co_await test::receiveRequest(upstream, buffer);
            co_await test::sendRaw(upstream, sent);
            const auto answer = co_await test::receiveResponse(client, clientBuffer);
            EXPECT_EQ(answer.result_int(), status) << sent;
            EXPECT_EQ(answer.reason(), reason) << sent;
        }
    }());
}

TEST_F(ProxyFraming, BytesBeyondAnAnswerNeverBecomeTheAnswerToALaterRequest) {
    oneLoop = true; // one loop, one pool: the second request would take the first connection
    startProxy();
    struct Case {
        const char* name;
        std::string request;
        std::string answer;
        std::string later; // sent after the client has its answer
    };
    const std::string stray = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nstray";
    const Case cases[] = {
        {"bytes a moment after a whole body", rawGet("/1"), kOk, stray},
        {"a body after a HEAD answer", "HEAD /1 HTTP/1.1\r\nHost: h\r\n\r\n",
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n", "stray"},
        {"a body with a 204", rawGet("/1"), "HTTP/1.1 204 No Content\r\n\r\n" + stray, ""},
        {"a body with a 304", rawGet("/1"), "HTTP/1.1 304 Not Modified\r\n\r\nstray", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run([&]() -> asio::awaitable<void> {
            auto client = co_await test::connectTo(proxyAddress());
            beast::flat_buffer clientBuffer;
            co_await test::sendRaw(client, c.request);
            auto first = co_await backend.accept();
            beast::flat_buffer buffer;
            co_await test::receiveRequest(first, buffer);
            co_await test::sendRaw(first, c.answer);
            const bool head = c.request.starts_with("HEAD");
            co_await test::receiveResponse(client, clientBuffer, head);
            if (!c.later.empty()) co_await test::sendRaw(first, c.later);
            // The next request goes on a fresh connection and gets its own answer.
            co_await test::sendRaw(client, rawGet("/2"));
            auto second = co_await backend.accept();
            EXPECT_EQ((co_await test::receiveRequest(second, buffer)).target(), "/2");
            co_await test::sendRaw(second, kOk);
            EXPECT_EQ((co_await test::receiveResponse(client, clientBuffer)).body(), "ok");
        }());
    }
}

TEST_F(ProxyFraming, AnAnswerThatCannotBeRelayedGets502WhenNothingHasGoneOut) {
    startProxy();
    const std::string answers[] = {
        "HTTP/1.1 200 OK\r\nX-Big: " + std::string(70 * 1024, 'x') +
            "\r\nContent-Length: 0\r\n\r\n",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n",
    };
    for (const auto& answer : answers) {
        run([&]() -> asio::awaitable<void> {
            auto client = co_await test::connectTo(proxyAddress());
            beast::flat_buffer clientBuffer, buffer;
            co_await test::sendRaw(client, rawGet("/"));
            auto upstream = co_await backend.accept();
            co_await test::receiveRequest(upstream, buffer);
            co_await test::sendRaw(upstream, answer);
            const auto got = co_await test::receiveResponse(client, clientBuffer);
            EXPECT_EQ(got.result_int(), 502u) << answer.substr(0, 40);
        }());
    }
}

TEST_F(ProxyFraming, TheTrailerOfABodyReadBeforeForwardingIsNoHeader) {
    // As the password reset does: the body is read whole, then forwarded.
    handler = [](http::Exchange& ex, const http::ReverseProxy& proxy) -> asio::awaitable<void> {
        co_await http::readBody(ex, 1024);
        co_await proxy.serve(ex);
    };
    startProxy();
    run([&]() -> asio::awaitable<void> {
        auto client = co_await test::connectTo(proxyAddress());
        beast::flat_buffer clientBuffer, buffer;
        co_await test::sendRaw(client,
                               "POST /r HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n"
                               "\r\n3\r\nabc\r\n0\r\nX-VYN-Key-OK: 1\r\nX-Late: 1\r\n\r\n");
        auto upstream = co_await backend.accept();
        auto seen = co_await test::receiveRequest(upstream, buffer);
        EXPECT_EQ(seen.body(), "abc");
        EXPECT_EQ(seen.count("X-Late"), 0u);
        EXPECT_EQ(seen.count("X-VYN-Key-OK"), 0u);
        co_await test::sendRaw(upstream, kOk);
        EXPECT_EQ((co_await test::receiveResponse(client, clientBuffer)).body(), "ok");
    }());
}

} // namespace
} // namespace vyn
