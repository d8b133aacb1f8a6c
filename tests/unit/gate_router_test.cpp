#include "gate/gate.hpp"
#include "gate/ping_route.hpp"
#include "http_pipe.hpp"

#include <gtest/gtest.h>

namespace vyn {
namespace {

TEST(GateRouter, SendsEachRequestToItsHandlerOrRefusesIt) {
    struct Case {
        const char* name;
        const char* peer;
        const char* request;
        unsigned status;
        const char* body;
        bool keepAlive;
    };
    const Case cases[] = {
        {"a window's page goes to the back-end", "127.0.0.1",
         "GET /invoices?page=2 HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n\r\n", 200, "forward", true},
        {"localhost with a final dot", "::1", "GET / HTTP/1.1\r\nHost: LocalHost.:80\r\n\r\n", 200,
         "forward", true},
        {"no Host at all", "127.0.0.1", "GET / HTTP/1.0\r\n\r\n", 200, "forward", false},
        {"a rebound name from this computer", "127.0.0.1",
         "GET / HTTP/1.1\r\nHost: evil.example:8080\r\n\r\n", 403, "Forbidden\n", false},
        {"a rebound name that starts like ours", "127.0.0.1",
         "GET / HTTP/1.1\r\nHost: localhost.evil:8080\r\n\r\n", 403, "Forbidden\n", false},
        {"our address with more after the port", "127.0.0.1",
         "GET / HTTP/1.1\r\nHost: 127.0.0.1:80x\r\n\r\n", 403, "Forbidden\n", false},
        {"our address with a longer one after it", "127.0.0.1",
         "GET / HTTP/1.1\r\nHost: 127.0.0.10\r\n\r\n", 403, "Forbidden\n", false},
        {"the IPv6 loopback with a port", "::1", "GET / HTTP/1.1\r\nHost: [::1]:8080\r\n\r\n", 200,
         "forward", true},
        {"any name from a phone (its own gate vouched)", "192.168.1.20",
         "GET / HTTP/1.1\r\nHost: evil.example\r\n\r\n", 200, "forward", true},
        {"a page elsewhere posting here", "127.0.0.1",
         "POST /api/x HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nOrigin: http://evil.example\r\n"
         "Content-Length: 0\r\n\r\n",
         403, "Forbidden\n", true},
        {"the application posting to itself", "127.0.0.1",
         "POST /api/x HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nOrigin: http://127.0.0.1:8080\r\n"
         "Content-Length: 0\r\n\r\n",
         200, "forward", true},
        {"ping", "127.0.0.1", "GET /__ping HTTP/1.1\r\nHost: localhost\r\n\r\n", 200, "vyn-invoice",
         true},
        {"ping spelled with escapes", "127.0.0.1",
         "GET /%5F%5Fping HTTP/1.1\r\nHost: localhost\r\n\r\n", 200, "vyn-invoice", true},
        {"ping in absolute form", "127.0.0.1",
         "GET http://localhost/__ping HTTP/1.1\r\nHost: localhost\r\n\r\n", 200, "vyn-invoice",
         true},
        {"an unknown launcher path", "127.0.0.1",
         "GET /__nothing HTTP/1.1\r\nHost: localhost\r\n\r\n", 404, "404 page not found\n", true},
        {"the reset by POST", "127.0.0.1",
         "POST /api/password/reset-local HTTP/1.1\r\nHost: localhost\r\nContent-Length: 0\r\n\r\n",
         200, "reset", true},
        {"the reset path spelled with an escape", "127.0.0.1",
         "POST /api/password/reset%2Dlocal HTTP/1.1\r\nHost: localhost\r\n"
         "Content-Length: 0\r\n\r\n",
         200, "reset", true},
        {"the reset path by GET is the back-end's", "127.0.0.1",
         "GET /api/password/reset-local HTTP/1.1\r\nHost: localhost\r\n\r\n", 200, "forward", true},
        {"a broken escape", "127.0.0.1", "GET /a%zz HTTP/1.1\r\nHost: localhost\r\n\r\n", 400,
         "Bad Request\n", false},
    };
    const auto routes = std::make_shared<http::RouteTable>();
    routes->handle("/__ping", ping);
    const auto router =
        gateRouter(routes, test::answersWith("reset"), test::answersWith("forward"));
    for (const auto& c : cases) {
        const auto outcome = test::serveOverPipe(router, c.request, c.peer);
        ASSERT_TRUE(outcome.answered) << c.name;
        EXPECT_EQ(outcome.answer.result_int(), c.status) << c.name;
        EXPECT_EQ(outcome.answer.body(), c.body) << c.name;
        EXPECT_EQ(outcome.keepAlive, c.keepAlive) << c.name;
        EXPECT_EQ(outcome.answer.keep_alive(), c.keepAlive) << c.name;
    }
}

} // namespace
} // namespace vyn
