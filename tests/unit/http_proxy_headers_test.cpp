// The reverse proxy's header rewriting: hop-by-hop headers both ways, the director's
// place after their removal, X-Forwarded-For, and the request line passed as sent.
#include "http/proxy_headers.hpp"
#include "support/http_proxy_fixture.hpp"

#include <gtest/gtest.h>

namespace vyn {
namespace {

using test::ProxyFixture;
using test::rawGet;

class ProxyHeaders : public ProxyFixture {};

const char* const kHopByHop[] = {"Connection",
                                 "Proxy-Connection",
                                 "Keep-Alive",
                                 "Proxy-Authenticate",
                                 "Proxy-Authorization",
                                 "TE",
                                 "Trailer",
                                 "Transfer-Encoding",
                                 "Upgrade"};

TEST_F(ProxyHeaders, HopByHopHeadersStopAtTheProxyBothWays) {
    startProxy();
    bhttp::request<bhttp::string_body> seen;
    bhttp::response<bhttp::string_body> got;
    run([&]() -> asio::awaitable<void> {
        auto client = co_await test::connectTo(proxyAddress());
        beast::flat_buffer clientBuffer, backendBuffer;
        co_await test::sendRaw(client, rawGet("/", "Connection: keep-alive, X-Private\r\n"
                                                   "X-Private: secret\r\n"
                                                   "Keep-Alive: timeout=5\r\n"
                                                   "TE: trailers\r\n"
                                                   "Trailer: X-T\r\n"
                                                   "Proxy-Authorization: Basic eHl6\r\n"
                                                   "Proxy-Connection: keep-alive\r\n"
                                                   "Upgrade: h2c\r\n"
                                                   "X-Kept: yes\r\n"));
        auto upstream = co_await backend.accept();
        seen = co_await test::receiveRequest(upstream, backendBuffer);
        co_await test::sendRaw(upstream, "HTTP/1.1 200 OK\r\n"
                                         "Content-Length: 2\r\n"
                                         "Connection: X-Backend-Private\r\n"
                                         "X-Backend-Private: 1\r\n"
                                         "Keep-Alive: timeout=5\r\n"
                                         "Proxy-Authenticate: Basic\r\n"
                                         "Trailer: X-T\r\n"
                                         "Upgrade: h2c\r\n"
                                         "X-Answer: kept\r\n\r\nok");
        got = co_await test::receiveResponse(client, clientBuffer);
    }());
    for (const auto* name : kHopByHop) {
        EXPECT_EQ(seen.count(name), 0u) << name;
        EXPECT_EQ(got.count(name), 0u) << name;
    }
    EXPECT_EQ(seen.count("X-Private"), 0u);
    EXPECT_EQ(seen["X-Kept"], "yes");
    EXPECT_EQ(got.count("X-Backend-Private"), 0u);
    EXPECT_EQ(got["X-Answer"], "kept");
    EXPECT_EQ(got.body(), "ok");
}

TEST_F(ProxyHeaders, AnUpgradeOtherThanWebSocketIsDropped) {
    startProxy();
    run([&]() -> asio::awaitable<void> {
        auto client = co_await test::connectTo(proxyAddress());
        beast::flat_buffer clientBuffer, backendBuffer;
        co_await test::sendRaw(client,
                               rawGet("/", "Connection: Upgrade, HTTP2-Settings\r\n"
                                           "Upgrade: h2c\r\nHTTP2-Settings: AAMAAABkAAQ\r\n"));
        auto upstream = co_await backend.accept();
        auto seen = co_await test::receiveRequest(upstream, backendBuffer);
        EXPECT_EQ(seen.count(bhttp::field::upgrade), 0u);
        EXPECT_EQ(seen.count(bhttp::field::connection), 0u);
        EXPECT_EQ(seen.count("HTTP2-Settings"), 0u);
        co_await test::sendRaw(upstream, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
        EXPECT_EQ((co_await test::receiveResponse(client, clientBuffer)).result_int(), 200u);
    }());
}

TEST_F(ProxyHeaders, TheDirectorRunsAfterHopByHopRemoval) {
    startProxy([](http::OutgoingFields& outgoing, const http::Exchange& incoming) {
        outgoing.set("X-Stamp", "proxy");
        outgoing.set("X-Caller", incoming.remote.address().to_string());
    });
    run([&]() -> asio::awaitable<void> {
        auto client = co_await test::connectTo(proxyAddress());
        beast::flat_buffer clientBuffer, backendBuffer;
        // A client naming the stamp in Connection must not get it stripped.
        co_await test::sendRaw(client, rawGet("/", "Connection: X-Stamp\r\nX-Stamp: client\r\n"));
        auto upstream = co_await backend.accept();
        auto seen = co_await test::receiveRequest(upstream, backendBuffer);
        EXPECT_EQ(seen["X-Stamp"], "proxy");
        EXPECT_EQ(seen.count("X-Stamp"), 1u);
        EXPECT_EQ(seen["X-Caller"], "127.0.0.1");
        co_await test::sendRaw(upstream, "HTTP/1.1 204 No Content\r\n\r\n");
        co_await test::receiveResponse(client, clientBuffer);
    }());
}

TEST_F(ProxyHeaders, PassesTheRequestLineAndHostAsSentAndAppendsTheCaller) {
    startProxy();
    struct Case {
        std::string request;
        std::string target;
        std::string host;
        std::string forwardedFor;
    };
    const Case cases[] = {
        {"GET /a%2Fb?x=%20&y HTTP/1.1\r\nHost: example.test:1234\r\n\r\n", "/a%2Fb?x=%20&y",
         "example.test:1234", "127.0.0.1"},
        {"PUT /p;q?a=1&a=2 HTTP/1.1\r\nHost: 192.168.1.9:47901\r\nContent-Length: 0\r\n"
         "X-Forwarded-For: 10.0.0.1\r\n\r\n",
         "/p;q?a=1&a=2", "192.168.1.9:47901", "10.0.0.1, 127.0.0.1"},
        {"GET /x? HTTP/1.1\r\nHost: h\r\nX-Forwarded-For: 10.0.0.1\r\n"
         "X-Forwarded-For: 10.0.0.2\r\n\r\n",
         "/x?", "h", "10.0.0.1, 10.0.0.2, 127.0.0.1"},
        {"GET http://elsewhere.test/abs?q=1 HTTP/1.1\r\nHost: h\r\n\r\n", "/abs?q=1", "h",
         "127.0.0.1"},
    };
    run([&]() -> asio::awaitable<void> {
        auto client = co_await test::connectTo(proxyAddress());
        beast::flat_buffer clientBuffer, backendBuffer;
        std::optional<beast::tcp_stream> upstream;
        for (const auto& c : cases) {
            co_await test::sendRaw(client, c.request);
            if (!upstream) upstream.emplace(co_await backend.accept());
            auto seen = co_await test::receiveRequest(*upstream, backendBuffer);
            EXPECT_EQ(seen.target(), c.target);
            EXPECT_EQ(seen[bhttp::field::host], c.host);
            EXPECT_EQ(seen["X-Forwarded-For"], c.forwardedFor);
            EXPECT_EQ(seen.count("X-Forwarded-For"), 1u);
            co_await test::sendRaw(*upstream, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
            co_await test::receiveResponse(client, clientBuffer);
        }
    }());
}

TEST(ProxyHeaderRules, ForwardedForWritesMappedAddressesAsIPv4) {
    const std::pair<const char*, const char*> cases[] = {
        {"::ffff:127.0.0.1", "127.0.0.1"},  {"::1", "::1"},
        {"192.168.1.20", "192.168.1.20"},   {"0.9.10.99", "0.9.10.99"},
        {"100.255.200.1", "100.255.200.1"}, {"255.255.255.255", "255.255.255.255"},
    };
    for (const auto& [caller, written] : cases) {
        std::string text;
        http::appendAddress(text, asio::ip::make_address(caller));
        EXPECT_EQ(text, written);
    }
}

TEST(ProxyHeaderRules, OnlyAWebSocketUpgradeCounts) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"Upgrade", "websocket", true},     {"keep-alive, upgrade", "WebSocket", true},
        {"keep-alive", "websocket", false}, {"Upgrade", "h2c", false},
        {"", "websocket", false},
    };
    for (const auto& [connection, upgrade, expected] : cases) {
        bhttp::request_header<> header;
        if (*connection) header.set(bhttp::field::connection, connection);
        header.set(bhttp::field::upgrade, upgrade);
        EXPECT_EQ(http::asksForWebSocket(header), expected) << connection << " / " << upgrade;
    }
}

} // namespace
} // namespace vyn
