// The route table of exact paths and the decoded path it matches on.
#include "http/answers.hpp"
#include "http/io_threads.hpp"
#include "http/route_table.hpp"
#include "http/server.hpp"
#include "http/target_path.hpp"
#include "support/http_test_io.hpp"

#include <gtest/gtest.h>

namespace vyn {
namespace {

TEST(DecodedPath, OfOriginAndAbsoluteTargets) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"/plain", "/plain"},
        {"/a%2Fb?x=%20&y", "/a/b"},
        {"/caf%C3%A9", "/caf\xC3\xA9"},
        {"/a+b", "/a+b"},
        {"/x|y^z?q=|", "/x|y^z"}, // sent unescaped by browsers, so accepted
        {"/?only=query", "/"},
        {"http://host:1/p%20q?x", "/p q"},
        {"*", "*"},
        {"/bad%zz", std::nullopt},
        {"/bad%2", std::nullopt},
        {"http://[bad/", std::nullopt},
        {"relative", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [target, expected] : cases)
        EXPECT_EQ(http::decodedPath(target), expected) << target;
}

TEST(RouteTable, MatchesExactDecodedPathsOnAnyMethod) {
    asio::io_context io;
    http::IoThreads threads{1};
    auto routes = std::make_shared<http::RouteTable>();
    routes->handle("/__ping", [](http::Exchange& ex) -> asio::awaitable<void> {
        bhttp::response<bhttp::string_body> answer{bhttp::status::ok, 11};
        answer.body() = "pong";
        co_await http::writeAnswer(ex, std::move(answer));
    });
    http::Server server(
        tcp::acceptor(threads.context(), tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0)),
        [routes](http::Exchange& ex) { return routes->serve(ex); });
    server.start();

    struct Case {
        const char* request;
        unsigned status;
        const char* body;
    };
    const Case cases[] = {
        {"GET /__ping", 200, "pong"},
        {"POST /__ping", 200, "pong"},
        {"DELETE /__ping?x=1", 200, "pong"},
        {"GET /__p%69ng", 200, "pong"},
        {"GET /__ping/", 404, "404 page not found\n"},
        {"GET /__PING", 404, "404 page not found\n"},
        {"GET /__other", 404, "404 page not found\n"},
        {"GET /", 404, "404 page not found\n"},
    };
    test::runTask(io, [&]() -> asio::awaitable<void> {
        auto client = co_await test::connectTo(server.localEndpoint());
        beast::flat_buffer buffer;
        for (const auto& [request, status, body] : cases) {
            co_await test::sendRaw(client, std::string(request) +
                                               " HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n\r\n");
            auto answer = co_await test::receiveResponse(client, buffer);
            EXPECT_EQ(answer.result_int(), status) << request;
            EXPECT_EQ(answer.body(), body) << request;
            if (status == 404) {
                EXPECT_EQ(answer[bhttp::field::content_type], "text/plain; charset=utf-8");
                EXPECT_EQ(answer["X-Content-Type-Options"], "nosniff");
            }
        }
        // After HEAD the answer has its length but no body.
        co_await test::sendRaw(client, "HEAD /nowhere HTTP/1.1\r\nHost: h\r\n\r\n");
        auto head = co_await test::receiveResponse(client, buffer, true);
        EXPECT_EQ(head[bhttp::field::content_length], "19");
        co_await test::sendRaw(client, "GET /__ping HTTP/1.1\r\nHost: h\r\n\r\n");
        EXPECT_EQ((co_await test::receiveResponse(client, buffer)).body(), "pong");
    }());
}

} // namespace
} // namespace vyn
