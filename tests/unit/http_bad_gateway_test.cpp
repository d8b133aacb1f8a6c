// What a request gets while the back-end is down: an empty 502, except a page load,
// which gets a page that reloads itself until the back-end is back.
#include "http/bad_gateway_answer.hpp"
#include "support/http_proxy_fixture.hpp"

#include <gtest/gtest.h>

namespace vyn {
namespace {

TEST(BadGatewayAnswer, AcceptNamingTextHtml) {
    const struct {
        const char* accept;
        bool html;
    } cases[] = {
        {"text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8", true},
        {"application/json, TEXT/HTML ;q=0.5", true},
        {"text/html", true},
        {"*/*", false},
        {"text/*", false},
        {"application/json", false},
        {"text/htmlx, xtext/html", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(http::acceptsHtml(c.accept), c.html) << c.accept;
}

TEST(BadGatewayAnswer, OnlyAPageLoadGetsTheSelfReloadingPage) {
    const struct {
        bhttp::verb method;
        const char* accept; // nullptr: no Accept
        bool page;
    } cases[] = {
        {bhttp::verb::get, "text/html,*/*;q=0.8", true},
        {bhttp::verb::head, "text/html", false},
        {bhttp::verb::post, "text/html", false},
        {bhttp::verb::get, "application/json", false},
        {bhttp::verb::get, nullptr, false},
    };
    for (const auto& c : cases) {
        bhttp::request_header<> request;
        request.method(c.method);
        request.version(11);
        if (c.accept != nullptr) request.set(bhttp::field::accept, c.accept);
        const auto answer = http::badGatewayAnswer(request);
        EXPECT_EQ(answer.result(), bhttp::status::bad_gateway);
        if (!c.page) {
            EXPECT_EQ(answer.body(), "") << c.accept;
            continue;
        }
        EXPECT_EQ(answer[bhttp::field::content_type], "text/html; charset=utf-8");
        EXPECT_EQ(answer[bhttp::field::cache_control], "no-store");
        EXPECT_NE(answer.body().find("<meta http-equiv=\"refresh\" content=\"2\">"),
                  std::string::npos);
        EXPECT_NE(answer.body().find("restarting"), std::string::npos);
    }
}

class BadGatewayThroughTheProxy : public test::ProxyFixture {};

TEST_F(BadGatewayThroughTheProxy, AWindowLoadingAPageWhileTheBackendIsDownGetsThePage) {
    test::TestListener closed(io.get_executor());
    const auto down = closed.endpoint();
    closed.close();
    startProxy({}, down);
    run([&]() -> asio::awaitable<void> {
        auto client = co_await test::connectTo(proxyAddress());
        beast::flat_buffer buffer;
        co_await test::sendRaw(client, test::rawGet("/invoices", "Accept: text/html\r\n"));
        const auto page = co_await test::receiveResponse(client, buffer);
        EXPECT_EQ(page.result(), bhttp::status::bad_gateway);
        EXPECT_NE(page.body().find("http-equiv=\"refresh\""), std::string::npos);
        co_await test::sendRaw(client, test::rawGet("/api/state", "Accept: application/json\r\n"));
        const auto api = co_await test::receiveResponse(client, buffer);
        EXPECT_EQ(api.result(), bhttp::status::bad_gateway);
        EXPECT_EQ(api.body(), "");
    }());
}

} // namespace
} // namespace vyn
