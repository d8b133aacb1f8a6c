// The HTTP server: keep-alive, refusals of malformed requests, the header time
// limit, request bodies left unread or read through a limit, handler failures and
// closing the listener.
#include "http/answers.hpp"
#include "http/io_threads.hpp"
#include "http/server.hpp"
#include "support/http_test_io.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace vyn {
namespace {

using namespace std::chrono_literals;
using test::runTask;

class ServerTest : public ::testing::Test {
  protected:
    void start(http::Handler handler, http::ServerOptions options = {}) {
        listen(std::move(handler), std::move(options));
        server->start();
    }
    // Listens without accepting yet: a client can connect and send its request first, so
    // that the request is there as soon as the connection is accepted, however slow the
    // machine, when a test must not race the header time limit.
    void listen(http::Handler handler, http::ServerOptions options = {}) {
        tcp::acceptor acceptor(threads.context(),
                               tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0));
        // Connections spread over two loops, as the launcher serves them.
        if (options.loops.empty()) options.loops = threads.executors();
        server = std::make_unique<http::Server>(std::move(acceptor), std::move(handler), options);
    }
    tcp::endpoint address() const { return server->localEndpoint(); }

    asio::io_context io;
    http::IoThreads threads{2};
    std::unique_ptr<http::Server> server;
};

// Answers with the caller's port and the request body, which it reads through a
// small limit.
http::Handler echoHandler(std::atomic<int>* calls = nullptr) {
    return [calls](http::Exchange& ex) -> asio::awaitable<void> {
        if (calls) ++*calls;
        auto body = co_await http::readBody(ex, 64);
        bhttp::response<bhttp::string_body> answer{bhttp::status::ok, ex.header().version()};
        answer.body() = std::to_string(ex.remote.port()) + " " +
                        (body ? *body : "error: " + body.error().message());
        co_await http::writeAnswer(ex, std::move(answer));
    };
}

// An answer that leaves the request body alone.
http::Handler ignoringHandler() {
    return [](http::Exchange& ex) -> asio::awaitable<void> {
        co_await http::writeAnswer(ex, bhttp::response<bhttp::string_body>{bhttp::status::ok, 11});
    };
}

TEST_F(ServerTest, ServesSeveralRequestsOnOneConnection) {
    start(echoHandler());
    runTask(io, [&]() -> asio::awaitable<void> {
        auto client = co_await test::connectTo(address());
        beast::flat_buffer buffer;
        const auto port = std::to_string(client.socket().local_endpoint().port());
        co_await test::sendRaw(client, "GET /1 HTTP/1.1\r\nHost: h\r\n\r\n");
        EXPECT_EQ((co_await test::receiveResponse(client, buffer)).body(), port + " ");
        co_await test::sendRaw(client,
                               "POST /2 HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\n\r\nabc");
        EXPECT_EQ((co_await test::receiveResponse(client, buffer)).body(), port + " abc");
        // An HTTP/1.0 client that asks for keep-alive gets it too.
        co_await test::sendRaw(client, "GET /3 HTTP/1.0\r\nConnection: keep-alive\r\n\r\n");
        auto answer = co_await test::receiveResponse(client, buffer);
        EXPECT_EQ(answer.version(), 10u);
        EXPECT_TRUE(answer.keep_alive());
        co_await test::sendRaw(client, "GET /4 HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
        EXPECT_EQ((co_await test::receiveResponse(client, buffer)).body(), port + " ");
        EXPECT_TRUE(co_await test::peerCloses(client, buffer));
    }());
}

TEST_F(ServerTest, RefusesMalformedRequestsAndCloses) {
    std::atomic<int> calls = 0;
    http::ServerOptions options;
    options.headerLimit = 1024;
    start(echoHandler(&calls), options);
    const std::string huge(4096, 'x');
    const std::pair<std::string, unsigned> cases[] = {
        {"NOT A REQUEST\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nNo colon here\r\n\r\n", 400},
        // Line feeds without their carriage return, last in what the client sends.
        {"GET / HTTP/1.1\r\nHost: h\r\n\n", 400},
        {"GET / HTTP/1.1\r\nHost: h\n", 400},
        {"GET / HTTP/1.1\n", 400},
        {"GET / HTTP/1.1\r\nHost: h\r\nContent-Length: abc\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: h\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: gzip\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: h\r\nX-Big: " + huge + "\r\n\r\n", 431},
        {"GET /" + huge + " HTTP/1.1\r\n\r\n", 431},
        {"POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 5, 6\r\n\r\nhello", 400},
        // Targets that rules downstream could read otherwise than the back-end does.
        {"GET /img/x#/../../api/state HTTP/1.1\r\nHost: h\r\n\r\n", 400},
        {"GET * HTTP/1.1\r\nHost: h\r\n\r\n", 400},
        {"GET h:80 HTTP/1.1\r\nHost: h\r\n\r\n", 400},
        {"GET http://h/a#b HTTP/1.1\r\nHost: h\r\n\r\n", 400},
        {"GET ftp://h/a HTTP/1.1\r\nHost: h\r\n\r\n", 400},
        {"GET /a\x01b HTTP/1.1\r\nHost: h\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: evil.example\r\n\r\n", 400},
    };
    for (const auto& [request, status] : cases) {
        // Named captures: clang 14 cannot capture structured bindings implicitly.
        runTask(io, [&, &request = request, &status = status]() -> asio::awaitable<void> {
            auto client = co_await test::connectTo(address());
            beast::flat_buffer buffer;
            co_await test::sendRaw(client, request);
            auto answer = co_await test::receiveResponse(client, buffer);
            EXPECT_EQ(answer.result_int(), status) << request.substr(0, 60);
            EXPECT_EQ(answer[bhttp::field::content_type], "text/plain; charset=utf-8");
            EXPECT_EQ(answer["X-Content-Type-Options"], "nosniff");
            EXPECT_EQ(answer.body(),
                      std::string(bhttp::obsolete_reason(bhttp::int_to_status(status))) + "\n");
            EXPECT_TRUE(co_await test::peerCloses(client, buffer)) << request.substr(0, 60);
        }());
    }
    EXPECT_EQ(calls, 0);
}

TEST_F(ServerTest, AcceptableTargetsAndListsReachTheHandler) {
    start([](http::Exchange& ex) -> asio::awaitable<void> {
        auto body = co_await http::readBody(ex, 64);
        bhttp::response<bhttp::string_body> answer{bhttp::status::ok, 11};
        answer.body() = std::string(ex.header().target()) + " " + (body ? *body : "error");
        co_await http::writeAnswer(ex, std::move(answer));
    });
    const std::pair<std::string, std::string> cases[] = {
        {"GET /a|b^c?q=1&r=%20 HTTP/1.1\r\nHost: h\r\n\r\n", "/a|b^c?q=1&r=%20 "},
        {"GET http://h:1/x?y HTTP/1.1\r\nHost: h\r\n\r\n", "http://h:1/x?y "},
        {"OPTIONS * HTTP/1.1\r\nHost: h\r\n\r\n", "* "},
        {"POST /p HTTP/1.1\r\nHost: h\r\nContent-Length: 5, 5\r\n\r\nhello", "/p hello"},
    };
    for (const auto& [request, expected] : cases) {
        runTask(io, [&, &request = request, &expected = expected]() -> asio::awaitable<void> {
            auto client = co_await test::connectTo(address());
            beast::flat_buffer buffer;
            co_await test::sendRaw(client, request);
            EXPECT_EQ((co_await test::receiveResponse(client, buffer)).body(), expected);
        }());
    }
}

TEST_F(ServerTest, AFieldTooLongToStoreGets431AndTheServerGoesOn) {
    start(echoHandler()); // the header limit (1 MiB) is far above one field's 64 KiB
    runTask(io, [&]() -> asio::awaitable<void> {
        for (const auto* name : {"X-Big: ", ""}) {
            auto client = co_await test::connectTo(address());
            beast::flat_buffer buffer;
            // A long value, then a long name.
            std::string request = "GET / HTTP/1.1\r\nHost: h\r\n";
            request += name;
            request += std::string(70 * 1024, 'x');
            if (*name == '\0') request += ": v";
            request += "\r\n\r\n";
            co_await test::sendRaw(client, std::move(request));
            EXPECT_EQ((co_await test::receiveResponse(client, buffer)).result_int(), 431u);
            EXPECT_TRUE(co_await test::peerCloses(client, buffer));
        }
        auto next = co_await test::connectTo(address());
        beast::flat_buffer buffer;
        co_await test::sendRaw(next, "GET / HTTP/1.1\r\nHost: h\r\n\r\n");
        EXPECT_EQ((co_await test::receiveResponse(next, buffer)).result_int(), 200u);
    }());
}

TEST_F(ServerTest, HeaderTimeLimitClosesSlowAndIdleConnections) {
    http::ServerOptions options;
    options.headerTimeout = 200ms;
    enum class Client { silent, partialHeader, idleAfterAnswer };
    for (const auto kind : {Client::silent, Client::partialHeader, Client::idleAfterAnswer}) {
        listen(echoHandler(), options);
        runTask(io, [&]() -> asio::awaitable<void> {
            auto client = co_await test::connectTo(address());
            beast::flat_buffer buffer;
            if (kind == Client::partialHeader)
                co_await test::sendRaw(client, "GET / HTTP/1.1\r\nHost: h\r\n");
            if (kind == Client::idleAfterAnswer)
                co_await test::sendRaw(client, "GET / HTTP/1.1\r\nHost: h\r\n\r\n");
            server->start();
            if (kind == Client::idleAfterAnswer) {
                EXPECT_EQ((co_await test::receiveResponse(client, buffer)).result_int(), 200u);
            }
            EXPECT_TRUE(co_await test::peerCloses(client, buffer)) << static_cast<int>(kind);
        }());
    }
}

TEST_F(ServerTest, AClientsEndOfInputClosesTheConnectionAtOnceInEveryState) {
    // Far beyond a test step, so only the end of input can close the connection.
    http::ServerOptions options;
    options.headerTimeout = 5min;
    start(echoHandler(), options);
    struct Case {
        const char* state;
        std::string sent;
        bool answered;
    };
    const Case cases[] = {
        {"before a request", "", false},
        {"during a header", "GET /x HTTP/1.1\r\nHo", false},
        {"during a header, after a line end", "GET /x HTTP/1.1\r\nHost: h\r\n", false},
        {"between requests", "GET /1 HTTP/1.1\r\nHost: h\r\n\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        runTask(io, [&]() -> asio::awaitable<void> {
            auto client = co_await test::connectTo(address());
            beast::flat_buffer buffer;
            if (!c.sent.empty()) co_await test::sendRaw(client, c.sent);
            if (c.answered) {
                EXPECT_EQ((co_await test::receiveResponse(client, buffer)).result_int(), 200u);
            }
            client.socket().shutdown(tcp::socket::shutdown_send);
            EXPECT_TRUE(co_await test::peerCloses(client, buffer));
        }());
    }
}

TEST_F(ServerTest, AnAnswerMayTakeLongerThanTheHeaderLimit) {
    http::ServerOptions options;
    options.headerTimeout = 100ms;
    listen(
        [](http::Exchange& ex) -> asio::awaitable<void> {
            asio::steady_timer pause(co_await asio::this_coro::executor, 400ms);
            co_await pause.async_wait(asio::use_awaitable);
            bhttp::response<bhttp::string_body> answer{bhttp::status::ok, 11};
            answer.body() = "late";
            co_await http::writeAnswer(ex, std::move(answer));
        },
        options);
    runTask(io, [&]() -> asio::awaitable<void> {
        auto client = co_await test::connectTo(address());
        beast::flat_buffer buffer;
        co_await test::sendRaw(client, "GET / HTTP/1.1\r\nHost: h\r\n\r\n");
        server->start();
        EXPECT_EQ((co_await test::receiveResponse(client, buffer)).body(), "late");
    }());
}

TEST_F(ServerTest, AFailingHandlerClosesOnlyItsConnection) {
    start([](http::Exchange& ex) -> asio::awaitable<void> {
        if (ex.header().target() == "/throw") throw std::runtime_error("handler failure");
        co_await http::writeAnswer(ex, bhttp::response<bhttp::string_body>{bhttp::status::ok, 11});
    });
    runTask(io, [&]() -> asio::awaitable<void> {
        auto failing = co_await test::connectTo(address());
        beast::flat_buffer buffer;
        co_await test::sendRaw(failing, "GET /throw HTTP/1.1\r\nHost: h\r\n\r\n");
        EXPECT_TRUE(co_await test::peerCloses(failing, buffer));
        auto next = co_await test::connectTo(address());
        co_await test::sendRaw(next, "GET /fine HTTP/1.1\r\nHost: h\r\n\r\n");
        EXPECT_EQ((co_await test::receiveResponse(next, buffer)).result_int(), 200u);
    }());
}

TEST_F(ServerTest, CloseStopsAcceptingWhileOpenConnectionsGoOn) {
    start(echoHandler());
    runTask(io, [&]() -> asio::awaitable<void> {
        auto open = co_await test::connectTo(address());
        beast::flat_buffer buffer;
        co_await test::sendRaw(open, "GET / HTTP/1.1\r\nHost: h\r\n\r\n");
        EXPECT_EQ((co_await test::receiveResponse(open, buffer)).result_int(), 200u);

        server->close();
        tcp::socket late(co_await asio::this_coro::executor);
        auto [ec] = co_await late.async_connect(address(), asio::as_tuple(asio::use_awaitable));
        EXPECT_EQ(ec, asio::error::connection_refused);

        co_await test::sendRaw(open, "GET / HTTP/1.1\r\nHost: h\r\n\r\n");
        EXPECT_EQ((co_await test::receiveResponse(open, buffer)).result_int(), 200u);
    }());
}

TEST_F(ServerTest, AnUnreadBodyIsDroppedWhenItHasArrivedWholeAndClosesTheConnectionOtherwise) {
    start(ignoringHandler());
    struct Case {
        std::string request;
        bool keptOpen;
    };
    const Case cases[] = {
        {"POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\nhello", true},
        {"POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 10000000\r\n\r\nhello", false},
        {"POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", false},
        // Waiting for "100 Continue", the client may never send the body.
        {"POST / HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\nContent-Length: 5\r\n\r\n", false},
        // A body that has not come is not waited for: a client could hold the
        // connection for ever with one.
        {"POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\n", false},
        {"POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\nhel", false},
    };
    for (const auto& [request, keptOpen] : cases) {
        // Named captures: clang 14 cannot capture structured bindings implicitly.
        runTask(io, [&, &request = request, &keptOpen = keptOpen]() -> asio::awaitable<void> {
            auto client = co_await test::connectTo(address());
            beast::flat_buffer buffer;
            co_await test::sendRaw(client, request);
            auto answer = co_await test::receiveResponse(client, buffer);
            EXPECT_EQ(answer.keep_alive(), keptOpen) << request;
            if (keptOpen) {
                co_await test::sendRaw(client, "GET / HTTP/1.1\r\nHost: h\r\n\r\n");
                EXPECT_EQ((co_await test::receiveResponse(client, buffer)).result_int(), 200u);
            } else {
                EXPECT_TRUE(co_await test::peerCloses(client, buffer)) << request;
            }
        }());
    }
}

TEST_F(ServerTest, ReadBodyTakesEitherFramingUpToItsLimit) {
    start(echoHandler());
    const std::pair<std::string, std::string> cases[] = {
        {"Content-Length: 5\r\n\r\nhello", "hello"},
        {"Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n4\r\ndefg\r\n0\r\n\r\n", "abcdefg"},
        {"Content-Length: 65\r\n\r\n" + std::string(65, 'x'), "error: body limit exceeded"},
        {"Transfer-Encoding: chunked\r\n\r\n41\r\n" + std::string(65, 'x') + "\r\n0\r\n\r\n",
         "error: body limit exceeded"},
    };
    for (const auto& [rest, expected] : cases) {
        // Named captures: clang 14 cannot capture structured bindings implicitly.
        runTask(io, [&, &rest = rest, &expected = expected]() -> asio::awaitable<void> {
            auto client = co_await test::connectTo(address());
            beast::flat_buffer buffer;
            co_await test::sendRaw(client, "POST / HTTP/1.1\r\nHost: h\r\n" + rest);
            auto answer = co_await test::receiveResponse(client, buffer);
            const auto body = answer.body();
            EXPECT_EQ(body.substr(body.find(' ') + 1), expected);
        }());
    }
}

TEST_F(ServerTest, ChunkedHttp10RequestIsServedThenClosed) {
    start(echoHandler());
    runTask(io, [&]() -> asio::awaitable<void> {
        auto client = co_await test::connectTo(address());
        beast::flat_buffer buffer;
        co_await test::sendRaw(client, "POST / HTTP/1.0\r\nConnection: keep-alive\r\n"
                                       "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n");
        auto answer = co_await test::receiveResponse(client, buffer);
        EXPECT_TRUE(answer.body().ends_with(" abc")) << answer.body();
        EXPECT_FALSE(answer.keep_alive());
        EXPECT_TRUE(co_await test::peerCloses(client, buffer));
    }());
}

TEST_F(ServerTest, ReadBodySendsContinueToAClientThatWaitsForIt) {
    start(echoHandler());
    runTask(io, [&]() -> asio::awaitable<void> {
        auto client = co_await test::connectTo(address());
        beast::flat_buffer buffer;
        co_await test::sendRaw(client, "POST / HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\n"
                                       "Content-Length: 5\r\n\r\n");
        auto interim = co_await test::receiveResponse(client, buffer);
        EXPECT_EQ(interim.result(), bhttp::status::continue_);
        co_await test::sendRaw(client, "hello");
        auto answer = co_await test::receiveResponse(client, buffer);
        EXPECT_TRUE(answer.body().ends_with(" hello")) << answer.body();
    }());
}

// The quit hook stops the loops before the process ends; with the console shell it runs on
// one of the loops' own threads, which must not wait for itself.
TEST(IoThreads, StopEndsEveryLoopAlsoFromOneOfItsOwnThreadsAndAgainDoesNothing) {
    http::IoThreads io(3);
    std::promise<void> stopped;
    asio::post(io.context(), [&] {
        io.stop();
        stopped.set_value();
    });
    ASSERT_EQ(stopped.get_future().wait_for(10s), std::future_status::ready);
    for (const auto& loop : io.executors())
        EXPECT_TRUE(
            static_cast<asio::io_context&>(asio::query(loop, asio::execution::context)).stopped());
    io.stop();
} // the destructor joins the thread that stopped the loops

} // namespace
} // namespace vyn
