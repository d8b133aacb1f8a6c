// The reverse proxy when things go wrong: a back-end that refuses or breaks, a
// pooled connection that the back-end closed, a client that goes away; and the
// pool's reuse of one back-end connection.
#include "support/http_proxy_fixture.hpp"

#include <boost/asio/experimental/awaitable_operators.hpp>

#include <gtest/gtest.h>

namespace vyn {
namespace {

using namespace asio::experimental::awaitable_operators;
using test::ProxyFixture;
using test::rawGet;

using test::kOk;

class ProxyFailures : public ProxyFixture {
  protected:
    // The client asks for `target`, and the request reaches the back-end on a
    // connection accepted for it (a request sent anywhere else leaves the accept
    // waiting until it fails); that connection is returned, its request read.
    asio::awaitable<beast::tcp_stream> forwardedFresh(beast::tcp_stream& client,
                                                      std::string target) {
        co_await test::sendRaw(client, rawGet(target));
        auto upstream = co_await backend.accept();
        beast::flat_buffer buffer;
        co_await test::receiveRequest(upstream, buffer);
        co_return upstream;
    }

    // As above, and that connection's answer reaches the client.
    asio::awaitable<void> expectServedFresh(beast::tcp_stream& client,
                                            beast::flat_buffer& clientBuffer, std::string target,
                                            std::string body = "ok") {
        auto upstream = co_await forwardedFresh(client, std::move(target));
        co_await test::sendRaw(upstream, "HTTP/1.1 200 OK\r\nContent-Length: " +
                                             std::to_string(body.size()) + "\r\n\r\n" + body);
        EXPECT_EQ((co_await test::receiveResponse(client, clientBuffer)).body(), body);
    }
};

void expectBadGateway(const bhttp::response<bhttp::string_body>& answer) {
    EXPECT_EQ(answer.result(), bhttp::status::bad_gateway);
    EXPECT_EQ(answer.body(), "");
    EXPECT_EQ(answer[bhttp::field::content_length], "0");
}

TEST_F(ProxyFailures, ARefusingBackendGets502AndTheConnectionGoesOn) {
    test::TestListener closed(io.get_executor());
    const auto refusing = closed.endpoint();
    closed.close();
    startProxy({}, refusing);
    run([&]() -> asio::awaitable<void> {
        auto client = co_await test::connectTo(proxyAddress());
        beast::flat_buffer buffer;
        for (int i = 0; i < 2; ++i) {
            co_await test::sendRaw(client, rawGet("/"));
            expectBadGateway(co_await test::receiveResponse(client, buffer));
        }
    }());
}

TEST_F(ProxyFailures, ABackendBreakingBeforeItsAnswerGets502ThenTheNextRequestIsServed) {
    startProxy();
    const std::string breaks[] = {
        "",                                             // closes without a word
        "HTTP/1.1 200 OK\r\nContent-Le",                // closes in the middle of the header
        "HTTP/1.1 200 OK\r\nContent-Length: x\r\n\r\n", // sends a header that does not parse
    };
    for (const auto& partial : breaks) {
        run([&]() -> asio::awaitable<void> {
            auto client = co_await test::connectTo(proxyAddress());
            beast::flat_buffer clientBuffer;
            {
                auto upstream = co_await forwardedFresh(client, "/");
                co_await test::sendRaw(upstream, partial);
            }
            expectBadGateway(co_await test::receiveResponse(client, clientBuffer));
            co_await expectServedFresh(client, clientBuffer, "/again");
        }());
    }
}

TEST_F(ProxyFailures, ABackendBreakingInTheBodyClosesTheClientConnection) {
    startProxy();
    run([&]() -> asio::awaitable<void> {
        auto client = co_await test::connectTo(proxyAddress());
        beast::flat_buffer clientBuffer;
        {
            auto upstream = co_await forwardedFresh(client, "/");
            co_await test::sendRaw(upstream, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
        }
        bhttp::response_parser<bhttp::string_body> parser;
        client.expires_after(test::kStepLimit);
        co_await bhttp::async_read_header(client, clientBuffer, parser, asio::use_awaitable);
        EXPECT_EQ(parser.get().result_int(), 200u);
        auto [ec, n] = co_await bhttp::async_read(client, clientBuffer, parser,
                                                  asio::as_tuple(asio::use_awaitable));
        EXPECT_EQ(ec, bhttp::error::partial_message);
    }());
}

TEST_F(ProxyFailures, SequentialRequestsOnOneLoopShareOneBackendConnection) {
    oneLoop = true;
    startProxy();
    constexpr int kRequests = 5;
    run([&]() -> asio::awaitable<void> {
        auto clientSide = [&]() -> asio::awaitable<void> {
            for (int connection = 0; connection < 2; ++connection) {
                auto client = co_await test::connectTo(proxyAddress());
                beast::flat_buffer buffer;
                for (int i = connection; i < kRequests; i += 2) {
                    co_await test::sendRaw(client, rawGet("/" + std::to_string(i)));
                    EXPECT_EQ((co_await test::receiveResponse(client, buffer)).body(), "ok");
                }
            }
        };
        auto backendSide = [&]() -> asio::awaitable<void> {
            // Only one connection is ever accepted: a second one would leave a
            // request unanswered and the client's wait would run out.
            auto upstream = co_await backend.accept();
            beast::flat_buffer buffer;
            for (int i = 0; i < kRequests; ++i) {
                co_await test::receiveRequest(upstream, buffer);
                co_await test::sendRaw(upstream, kOk);
            }
        };
        co_await (clientSide() && backendSide());
    }());
    EXPECT_EQ(backend.acceptedCount(), 1);
}

TEST_F(ProxyFailures, BytesBeyondAnAnswerKeepItsConnectionOutOfThePool) {
    startProxy();
    run([&]() -> asio::awaitable<void> {
        auto client = co_await test::connectTo(proxyAddress());
        beast::flat_buffer clientBuffer;
        auto first = co_await forwardedFresh(client, "/1");
        // The stray bytes come with the end of the body, after the header has been
        // relayed, so they are read in the middle of the body.
        co_await test::sendRaw(first, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\no");
        std::string seen;
        for (int i = 0; i < 100 && !seen.ends_with("\r\n\r\no"); ++i)
            seen += co_await test::receiveSome(client, clientBuffer);
        co_await test::sendRaw(first, std::string("k") + kOk);
        EXPECT_EQ(co_await test::receiveExactly(client, clientBuffer, 1), "k");

        // The next request goes on a fresh connection, never to the stray answer.
        co_await expectServedFresh(client, clientBuffer, "/2", "fresh");
    }());
}

TEST_F(ProxyFailures, APooledConnectionTheBackendClosedIsReplaced) {
    startProxy();
    run([&]() -> asio::awaitable<void> {
        auto client = co_await test::connectTo(proxyAddress());
        beast::flat_buffer clientBuffer;
        // The back-end ends its connection once it has answered.
        co_await expectServedFresh(client, clientBuffer, "/1");
        co_await expectServedFresh(client, clientBuffer, "/2");
    }());
}

TEST_F(ProxyFailures, ARequestLostOnAClosingPooledConnectionIsResentOnlyWhenSafe) {
    startProxy();
    struct Case {
        std::string request;
        unsigned status;
    };
    const Case cases[] = {
        {rawGet("/again"), 200},
        {"POST /once HTTP/1.1\r\nHost: h\r\nContent-Length: 1\r\n\r\nx", 502},
    };
    for (const auto& c : cases) {
        run([&]() -> asio::awaitable<void> {
            auto client = co_await test::connectTo(proxyAddress());
            beast::flat_buffer clientBuffer, firstBuffer;
            auto first = co_await forwardedFresh(client, "/1");
            co_await test::sendRaw(first, kOk);
            co_await test::receiveResponse(client, clientBuffer);

            // The back-end closes the pooled connection just as the request arrives.
            co_await test::sendRaw(client, c.request);
            co_await test::receiveRequest(first, firstBuffer);
            first.socket().close();
            if (c.status == 200) {
                auto second = co_await backend.accept();
                beast::flat_buffer buffer;
                EXPECT_EQ((co_await test::receiveRequest(second, buffer)).target(), "/again");
                co_await test::sendRaw(second, kOk);
            }
            EXPECT_EQ((co_await test::receiveResponse(client, clientBuffer)).result_int(), c.status)
                << c.request;
        }());
    }
}

TEST_F(ProxyFailures, AClientThatGoesAwayClosesTheBackendConnection) {
    startProxy();
    for (const bool answerBegun : {false, true}) {
        SCOPED_TRACE(answerBegun ? "while the answer streams" : "while the answer is awaited");
        run([&]() -> asio::awaitable<void> {
            auto client = co_await test::connectTo(proxyAddress());
            beast::flat_buffer clientBuffer, backendBuffer;
            auto upstream = co_await forwardedFresh(client, "/events");
            if (answerBegun) {
                co_await test::sendRaw(upstream, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n"
                                                 "\r\n5\r\nfirst\r\n");
                bhttp::response_parser<bhttp::string_body> parser;
                client.expires_after(test::kStepLimit);
                co_await bhttp::async_read_header(client, clientBuffer, parser,
                                                  asio::use_awaitable);
            }
            client.socket().close();
            EXPECT_TRUE(co_await test::peerCloses(upstream, backendBuffer));
        }());
    }
}

TEST_F(ProxyFailures, AClientThatEndsItsInputWhileTheAnswerIsAwaitedEndsTheExchange) {
    startProxy();
    for (const bool withTheRequest : {false, true}) {
        SCOPED_TRACE(withTheRequest ? "the end sent with the request" : "the end sent later");
        run([&]() -> asio::awaitable<void> {
            auto client = co_await test::connectTo(proxyAddress());
            beast::flat_buffer clientBuffer, backendBuffer;
            co_await test::sendRaw(client, rawGet("/slow"));
            if (withTheRequest) client.socket().shutdown(tcp::socket::shutdown_send);
            auto upstream = co_await backend.accept();
            co_await test::receiveRequest(upstream, backendBuffer);
            if (!withTheRequest) client.socket().shutdown(tcp::socket::shutdown_send);
            EXPECT_TRUE(co_await test::peerCloses(upstream, backendBuffer));
            EXPECT_TRUE(co_await test::peerCloses(client, clientBuffer));
        }());
    }
}

TEST_F(ProxyFailures, ABodyThatAnAnswerMustNotCarryNeverAnswersALaterRequest) {
    oneLoop = true; // every request could take the same pooled connection
    startProxy();
    struct Case {
        std::string request;
        std::string answerHeader;
    };
    const Case cases[] = {
        {"HEAD /h HTTP/1.1\r\nHost: h\r\n\r\n", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n"},
        {"HEAD /h HTTP/1.1\r\nHost: h\r\n\r\n",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"},
        {rawGet("/n"), "HTTP/1.1 204 No Content\r\nContent-Length: 4\r\n\r\n"},
        {rawGet("/n"), "HTTP/1.1 304 Not Modified\r\nTransfer-Encoding: chunked\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answerHeader);
        run([&]() -> asio::awaitable<void> {
            auto client = co_await test::connectTo(proxyAddress());
            beast::flat_buffer clientBuffer, backendBuffer;
            co_await test::sendRaw(client, c.request);
            auto first = co_await backend.accept();
            co_await test::receiveRequest(first, backendBuffer);
            co_await test::sendRaw(first, c.answerHeader);
            const bool head = c.request.starts_with("HEAD");
            co_await test::receiveResponse(client, clientBuffer, head);
            // The connection that declared the body is given up, not kept for later.
            EXPECT_TRUE(co_await test::peerCloses(first, backendBuffer));
            // The body comes late, looking like an answer, and answers nobody.
            co_await asio::async_write(first, asio::buffer(std::string_view(kOk)),
                                       asio::as_tuple(asio::use_awaitable));
            auto other = co_await test::connectTo(proxyAddress());
            beast::flat_buffer otherBuffer;
            co_await expectServedFresh(other, otherBuffer, "/next", "fresh");
        }());
    }
}

} // namespace
} // namespace vyn
