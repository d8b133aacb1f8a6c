// The reverse proxy's bodies: answers relayed piece by piece as they arrive,
// request bodies streamed, large bodies intact, answers without a body, and the
// WebSocket tunnel.
#include "support/http_proxy_fixture.hpp"

#include <boost/asio/experimental/awaitable_operators.hpp>

#include <gtest/gtest.h>

#include <random>

namespace vyn {
namespace {

using namespace asio::experimental::awaitable_operators;
using test::ProxyFixture;
using test::rawGet;

class ProxyStreaming : public ProxyFixture {};

std::string patternBytes(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (auto& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

std::string chunked(std::string_view body, std::size_t piece) {
    std::string out;
    for (std::size_t at = 0; at < body.size(); at += piece) {
        const auto part = body.substr(at, piece);
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", part.size());
        out.append(size).append(part).append("\r\n");
    }
    return out + "0\r\n\r\n";
}

// Reads the answer's body as it comes until it holds `size` bytes.
asio::awaitable<void> receiveBodyUntil(beast::tcp_stream& stream, beast::flat_buffer& buffer,
                                       bhttp::response_parser<bhttp::string_body>& parser,
                                       std::size_t size) {
    while (parser.get().body().size() < size && !parser.is_done()) {
        stream.expires_after(test::kStepLimit);
        co_await bhttp::async_read_some(stream, buffer, parser, asio::use_awaitable);
    }
}

TEST_F(ProxyStreaming, AnswerPiecesReachTheClientOneByOne) {
    startProxy();
    struct Case {
        const char* name;
        unsigned clientVersion;
        std::string header;
        std::string first, second;
        bool backendCloses;
        bool clientKeptOpen;
        std::string body = "firstsecond"; // as the client reads it
        std::size_t firstSize = 5;
    };
    // Large enough that the rest of the body after the header is moved in the kernel
    // where the system allows it.
    const std::string large(256 * 1024, 'b');
    const Case cases[] = {
        {"chunked", 11, "Transfer-Encoding: chunked\r\n", "5\r\nfirst\r\n",
         "6\r\nsecond\r\n0\r\n\r\n", false, true},
        {"length", 11, "Content-Length: 11\r\n", "first", "second", false, true},
        {"until close", 11, "", "first", "second", true, true},
        {"until close, HTTP/1.0 client", 10, "", "first", "second", true, false},
        {"chunked, HTTP/1.0 client", 10, "Transfer-Encoding: chunked\r\n", "5\r\nfirst\r\n",
         "6\r\nsecond\r\n0\r\n\r\n", false, false},
        {"large length", 11, "Content-Length: " + std::to_string(5 + large.size()) + "\r\n",
         "first", large, false, true, "first" + large},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run([&]() -> asio::awaitable<void> {
            test::Signal firstArrived(co_await asio::this_coro::executor);
            auto client = co_await test::connectTo(proxyAddress());
            beast::flat_buffer clientBuffer;
            const std::string request =
                c.clientVersion == 10 ? "GET /events HTTP/1.0\r\n\r\n" : rawGet("/events");
            co_await test::sendRaw(client, request);
            auto backendSide = [&]() -> asio::awaitable<void> {
                auto upstream = co_await backend.accept();
                beast::flat_buffer buffer;
                co_await test::receiveRequest(upstream, buffer);
                co_await test::sendRaw(upstream,
                                       "HTTP/1.1 200 OK\r\n" + c.header + "\r\n" + c.first);
                // The second piece waits until the client has the first.
                co_await firstArrived.wait();
                co_await test::sendRaw(upstream, c.second);
                if (c.backendCloses) upstream.socket().close();
            };
            auto clientSide = [&]() -> asio::awaitable<void> {
                bhttp::response_parser<bhttp::string_body> parser;
                client.expires_after(test::kStepLimit);
                co_await bhttp::async_read_header(client, clientBuffer, parser,
                                                  asio::use_awaitable);
                co_await receiveBodyUntil(client, clientBuffer, parser, c.firstSize);
                EXPECT_EQ(parser.get().body(), "first");
                firstArrived.raise();
                if (!parser.is_done()) {
                    client.expires_after(test::kStepLimit);
                    co_await bhttp::async_read(client, clientBuffer, parser, asio::use_awaitable);
                }
                EXPECT_TRUE(parser.get().body() == c.body) << parser.get().body().size();
                EXPECT_EQ(parser.keep_alive(), c.clientKeptOpen);
                client.socket().close();
            };
            co_await (backendSide() && clientSide());
        }());
    }
}

TEST_F(ProxyStreaming, AChunkedRequestBodyIsStreamedOn) {
    startProxy();
    run([&]() -> asio::awaitable<void> {
        test::Signal firstArrived(co_await asio::this_coro::executor);
        auto client = co_await test::connectTo(proxyAddress());
        auto clientSide = [&]() -> asio::awaitable<void> {
            beast::flat_buffer buffer;
            co_await test::sendRaw(client, "POST /upload HTTP/1.1\r\nHost: h\r\n"
                                           "Transfer-Encoding: chunked\r\n\r\n5\r\nfirst\r\n");
            co_await firstArrived.wait();
            co_await test::sendRaw(client, "6\r\nsecond\r\n0\r\n\r\n");
            EXPECT_EQ((co_await test::receiveResponse(client, buffer)).result_int(), 201u);
        };
        auto backendSide = [&]() -> asio::awaitable<void> {
            auto upstream = co_await backend.accept();
            beast::flat_buffer buffer;
            bhttp::request_parser<bhttp::string_body> parser;
            upstream.expires_after(test::kStepLimit);
            co_await bhttp::async_read_header(upstream, buffer, parser, asio::use_awaitable);
            EXPECT_TRUE(parser.chunked());
            while (parser.get().body().empty()) {
                upstream.expires_after(test::kStepLimit);
                co_await bhttp::async_read_some(upstream, buffer, parser, asio::use_awaitable);
            }
            EXPECT_EQ(parser.get().body(), "first");
            firstArrived.raise();
            upstream.expires_after(test::kStepLimit);
            co_await bhttp::async_read(upstream, buffer, parser, asio::use_awaitable);
            EXPECT_EQ(parser.get().body(), "firstsecond");
            co_await test::sendRaw(upstream, "HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n");
        };
        co_await (clientSide() && backendSide());
    }());
}

TEST_F(ProxyStreaming, LargeBodiesPassIntactBothWays) {
    startProxy();
    const auto upload = patternBytes(3 << 20, 1);
    const auto download = patternBytes(5 << 20, 2);
    for (const bool chunkedBodies : {false, true}) {
        SCOPED_TRACE(chunkedBodies ? "chunked" : "with lengths");
        run([&]() -> asio::awaitable<void> {
            auto client = co_await test::connectTo(proxyAddress());
            auto clientSide = [&]() -> asio::awaitable<void> {
                beast::flat_buffer buffer;
                // Built before the co_await: g++ 12 mishandles temporaries of a
                // conditional expression inside one.
                std::string request =
                    "POST /big HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n" +
                    chunked(upload, 100000);
                if (!chunkedBodies)
                    request = "POST /big HTTP/1.1\r\nHost: h\r\nContent-Length: " +
                              std::to_string(upload.size()) + "\r\n\r\n" + upload;
                co_await test::sendRaw(client, request);
                auto answer = co_await test::receiveResponse(client, buffer);
                EXPECT_TRUE(answer.body() == download) << answer.body().size();
            };
            auto backendSide = [&]() -> asio::awaitable<void> {
                auto upstream = co_await backend.accept();
                beast::flat_buffer buffer;
                auto seen = co_await test::receiveRequest(upstream, buffer);
                EXPECT_TRUE(seen.body() == upload) << seen.body().size();
                std::string answer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                     chunked(download, 70000);
                if (!chunkedBodies)
                    answer =
                        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(download.size()) +
                        "\r\n\r\n" + download;
                co_await test::sendRaw(upstream, answer);
            };
            co_await (clientSide() && backendSide());
        }());
    }
}

TEST_F(ProxyStreaming, AnswersWithoutABodyStayWithoutOne) {
    startProxy();
    struct Case {
        const char* method;
        const char* answer;
    };
    const Case cases[] = {
        {"HEAD", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n"},
        {"HEAD", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"},
        {"GET", "HTTP/1.1 204 No Content\r\n\r\n"},
        {"GET", "HTTP/1.1 304 Not Modified\r\nContent-Length: 100\r\n\r\n"},
    };
    run([&]() -> asio::awaitable<void> {
        auto client = co_await test::connectTo(proxyAddress());
        beast::flat_buffer clientBuffer, backendBuffer;
        std::optional<beast::tcp_stream> upstream;
        for (const auto& [method, answer] : cases) {
            co_await test::sendRaw(client, std::string(method) + " /x HTTP/1.1\r\nHost: h\r\n\r\n");
            if (!upstream) upstream.emplace(co_await backend.accept());
            co_await test::receiveRequest(*upstream, backendBuffer);
            co_await test::sendRaw(*upstream, answer);
            auto got = co_await test::receiveResponse(client, clientBuffer,
                                                      std::string_view(method) == "HEAD");
            EXPECT_TRUE(got.body().empty()) << method << " " << answer;
            if (std::string_view(answer).find("Content-Length: 100") != std::string_view::npos &&
                got.result_int() == 200) {
                EXPECT_EQ(got[bhttp::field::content_length], "100");
            }
            // Both sides still frame the next exchange right. An answer that declared a
            // body it must not carry ends its back-end connection's use: the next
            // request goes on a fresh one.
            co_await test::sendRaw(client, rawGet("/next"));
            const std::string_view declared(answer);
            if (declared.find("Content-Length") != std::string_view::npos ||
                declared.find("Transfer-Encoding") != std::string_view::npos) {
                EXPECT_TRUE(co_await test::peerCloses(*upstream, backendBuffer));
                backendBuffer.clear();
                upstream.emplace(co_await backend.accept());
            }
            co_await test::receiveRequest(*upstream, backendBuffer);
            co_await test::sendRaw(*upstream, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nnext");
            EXPECT_EQ((co_await test::receiveResponse(client, clientBuffer)).body(), "next");
        }
    }());
}

TEST_F(ProxyStreaming, AClientWaitingForContinueGetsItAndTheBackendTheBody) {
    startProxy();
    run([&]() -> asio::awaitable<void> {
        auto client = co_await test::connectTo(proxyAddress());
        beast::flat_buffer clientBuffer, backendBuffer;
        co_await test::sendRaw(client, "POST /form HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\n"
                                       "Content-Length: 5\r\n\r\n");
        auto interim = co_await test::receiveResponse(client, clientBuffer);
        EXPECT_EQ(interim.result(), bhttp::status::continue_);
        co_await test::sendRaw(client, "hello");
        auto upstream = co_await backend.accept();
        auto seen = co_await test::receiveRequest(upstream, backendBuffer);
        EXPECT_EQ(seen.body(), "hello");
        EXPECT_EQ(seen.count(bhttp::field::expect), 0u);
        co_await test::sendRaw(upstream, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
        EXPECT_EQ((co_await test::receiveResponse(client, clientBuffer)).body(), "ok");
    }());
}

TEST_F(ProxyStreaming, AWebSocketUpgradeIsTunnelledBothWays) {
    startProxy();
    run([&]() -> asio::awaitable<void> {
        auto client = co_await test::connectTo(proxyAddress());
        beast::flat_buffer clientBuffer, backendBuffer;
        // Bytes already sent behind the request, on either side, must not be lost.
        co_await test::sendRaw(client,
                               rawGet("/ws", "Connection: Upgrade\r\nUpgrade: websocket\r\n"
                                             "Sec-WebSocket-Version: 13\r\n"
                                             "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n") +
                                   "early-client");
        auto upstream = co_await backend.accept();
        bhttp::request_parser<bhttp::empty_body> seen;
        upstream.expires_after(test::kStepLimit);
        co_await bhttp::async_read_header(upstream, backendBuffer, seen, asio::use_awaitable);
        EXPECT_EQ(seen.get()[bhttp::field::connection], "Upgrade");
        EXPECT_EQ(seen.get()[bhttp::field::upgrade], "websocket");
        co_await test::sendRaw(upstream,
                               "HTTP/1.1 101 Switching Protocols\r\nConnection: Upgrade\r\n"
                               "Upgrade: websocket\r\n"
                               "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n"
                               "early-backend");
        bhttp::response_parser<bhttp::empty_body> switched;
        client.expires_after(test::kStepLimit);
        co_await bhttp::async_read_header(client, clientBuffer, switched, asio::use_awaitable);
        EXPECT_EQ(switched.get().result(), bhttp::status::switching_protocols);
        EXPECT_EQ(switched.get()[bhttp::field::connection], "Upgrade");
        EXPECT_EQ(switched.get()[bhttp::field::upgrade], "websocket");
        EXPECT_EQ(co_await test::receiveExactly(client, clientBuffer, 13), "early-backend");
        EXPECT_EQ(co_await test::receiveExactly(upstream, backendBuffer, 12), "early-client");

        co_await test::sendRaw(client, "ping");
        EXPECT_EQ(co_await test::receiveExactly(upstream, backendBuffer, 4), "ping");
        co_await test::sendRaw(upstream, "pong");
        EXPECT_EQ(co_await test::receiveExactly(client, clientBuffer, 4), "pong");
        client.socket().close();
        EXPECT_TRUE(co_await test::peerCloses(upstream, backendBuffer));
    }());
}

} // namespace
} // namespace vyn
