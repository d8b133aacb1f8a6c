#include "core/token.hpp"
#include "gate/director.hpp"
#include "gate/host_guard.hpp"
#include "http/cross_site.hpp"
#include "http/field_limited_parser.hpp"
#include "http/is_loopback.hpp"
#include "http/json_error.hpp"
#include "http/proxy_request.hpp"

#include <gtest/gtest.h>

namespace vyn {
namespace {

TEST(IsLoopback, ByRemoteAddressText) {
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.1:5000", true},
        {"127.255.3.4:1", true},
        {"[::1]:80", true},
        {"[::ffff:127.0.0.1]:80", true},
        {"[::ffff:127.9.9.9]:80", true},
        {"[::1%lo]:80", false}, // a zone suffix is not an address
        {"::1:80", false},      // IPv6 without brackets does not split
        {"[::1]", false},
        {"127.0.0.1", false}, // no port
        {"128.0.0.1:80", false},
        {"10.0.0.1:80", false},
        {"[::2]:80", false},
        {"[::ffff:10.0.0.1]:80", false},
        {"localhost:80", false},       // names are not addresses
        {"127.000.000.001:80", false}, // leading zeros are not dotted decimal
        {"[127.0.0.1]:80", false},     // brackets hold IPv6 only
        {"127.0.0.1:", true},          // an empty port is still a port
        {"a@127.0.0.1:80", false},     // nothing but host and port
        {"127.0.0.1:80x", false},
        {"", false},
    };
    for (const auto& [address, expected] : cases)
        EXPECT_EQ(http::isLoopbackAddress(address), expected) << address;
}

TEST(IsLoopback, ByEndpoint) {
    using asio::ip::make_address;
    EXPECT_TRUE(http::isLoopback(tcp::endpoint(make_address("127.0.0.1"), 1)));
    EXPECT_TRUE(http::isLoopback(tcp::endpoint(make_address("::ffff:127.0.0.2"), 1)));
    EXPECT_TRUE(http::isLoopback(tcp::endpoint(make_address("::1"), 1)));
    EXPECT_FALSE(http::isLoopback(tcp::endpoint(make_address("10.231.0.2"), 1)));
    EXPECT_FALSE(http::isLoopback(tcp::endpoint(make_address("::ffff:10.231.0.2"), 1)));
}

TEST(JsonError, EscapesMarkupAndEndsWithNewline) {
    EXPECT_EQ(http::jsonErrorBody("Bad request"), "{\"error\":\"Bad request\"}\n");
    EXPECT_EQ(http::jsonErrorBody("<a href=\"x\">&</a>"),
              "{\"error\":\"\\u003ca href=\\\"x\\\"\\u003e\\u0026\\u003c/a\\u003e\"}\n");
    EXPECT_EQ(http::jsonErrorBody("ț\u2028"), "{\"error\":\"ț\\u2028\"}\n");
}

TEST(HostGuard, AcceptsOnlyNamesOfThisComputer) {
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.1", true},
        {"127.0.0.1:47900", true},
        {"localhost", true},
        {"LOCALHOST:47900", true},
        {"localhost.", true},
        {"localhost.:80", true},
        {"[::1]", true},
        {"[::1]:47900", true},
        {"localhost:", true},
        {"evil.example", false},
        {"evil.example:47900", false},
        {"127.0.0.2", false},
        {"localhost.evil", false},
        {"", false},
        {"localhost:80x", false},
        {"[::1]x", false},
        {"::1", false},
        {"127.0.0.1.", true},
        {"localhost..", false},
    };
    for (const auto& [host, expected] : cases)
        EXPECT_EQ(hostNamesThisComputer(host), expected) << host;
}

struct DirectorCase {
    const char* name;
    const char* peer;
    bool keyVerified;
    std::vector<std::pair<std::string, std::string>> sent;
    const char* expectLocal; // nullptr: absent
    const char* expectKeyOk; // nullptr: absent
};

TEST(Director, StampsTokenAndLocalityAndDropsClientCopies) {
    const DirectorCase cases[] = {
        {"loopback claims not local", "127.0.0.1", false, {{"X-VYN-Local", "0"}}, "1", nullptr},
        {"remote claims local and key",
         "10.0.0.9",
         false,
         {{"X-VYN-Local", "1"}, {"X-VYN-Key-OK", "1"}},
         nullptr,
         nullptr},
        {"odd case and repeats",
         "10.0.0.9",
         false,
         {{"x-vyn-local", "1"}, {"X-Vyn-Key-Ok", "1"}, {"X-VYN-KEY-OK", "1"}},
         nullptr,
         nullptr},
        {"spoofed launch token",
         "127.0.0.1",
         false,
         {{"X-VYN-Launch", "0123"}, {"x-vyn-launch", "4567"}},
         "1",
         nullptr},
        {"vouched reset", "::1", true, {{"X-VYN-Key-OK", "0"}}, "1", "1"},
        {"vouched from afar", "10.0.0.9", true, {}, nullptr, "1"},
        // Read as the stamps by servers that make CGI-style names of headers.
        {"underscore look-alikes",
         "10.0.0.9",
         false,
         {{"X_VYN_Local", "1"},
          {"X-VYN_Key-OK", "1"},
          {"x_vyn_launch", "0123"},
          {"X_VYN_Other", "k"}},
         nullptr,
         nullptr},
    };
    asio::io_context io;
    for (const auto& c : cases) {
        tcp::socket socket(io); // never opened: the director only reads the exchange
        beast::flat_buffer buffer;
        std::string request = "GET / HTTP/1.1\r\nHost: app.test\r\n";
        for (const auto& [n, v] : c.sent)
            request += n + ": " + v + "\r\n";
        request += "\r\n";
        http::RequestParser parser;
        boost::system::error_code ec;
        parser.put(asio::buffer(request), ec);
        ASSERT_FALSE(ec) << c.name;
        http::Exchange ex{.stream = http::ExchangeStream{socket},
                          .buffer = buffer,
                          .parser = parser,
                          .remote = tcp::endpoint(asio::ip::make_address(c.peer), 1234),
                          .context = {},
                          .bodyRead = std::nullopt,
                          .keepAlive = true,
                          .bodyProgress = {}};
        ex.context.keyVerified = c.keyVerified;
        // The director's fields as they reach the back-end, in the copy the proxy writes.
        http::OutgoingRequest out;
        ASSERT_TRUE(http::composeRequest(out, ex, director, "app.test", http::requestFraming(ex)))
            << c.name;

        EXPECT_EQ(out.count("X-VYN-Launch"), 1u) << c.name;
        EXPECT_EQ(out["X-VYN-Launch"], launchToken()) << c.name;
        EXPECT_EQ(out.count("X-VYN-Local"), c.expectLocal ? 1u : 0u) << c.name;
        if (c.expectLocal) {
            EXPECT_EQ(out["X-VYN-Local"], c.expectLocal) << c.name;
        }
        for (const auto& field : out) {
            if (nameLooksLikeStamp(field.name_string())) {
                EXPECT_TRUE(field.name_string() == "X-VYN-Launch" ||
                            field.name_string() == "X-VYN-Local" ||
                            field.name_string() == "X-VYN-Key-OK")
                    << c.name << ": " << field.name_string();
            }
        }
        EXPECT_EQ(out.count("X-VYN-Key-OK"), c.expectKeyOk ? 1u : 0u) << c.name;
        if (c.expectKeyOk) {
            EXPECT_EQ(out["X-VYN-Key-OK"], c.expectKeyOk) << c.name;
        }
    }
}

TEST(CrossSite, RefusesOnlyWhatAnotherSiteCouldUseToActAsThisComputer) {
    struct Case {
        const char* request;
        bool refused;
    };
    const Case cases[] = {
        {"POST /api/x HTTP/1.1\r\nHost: 127.0.0.1:47900\r\nOrigin: https://evil.example\r\n", true},
        {"POST /api/x HTTP/1.1\r\nHost: 127.0.0.1:47900\r\nOrigin: null\r\n", true},
        {"POST /api/x HTTP/1.1\r\nHost: 127.0.0.1:47900\r\nOrigin: http://127.0.0.1:47901\r\n",
         true},
        {"POST /api/x HTTP/1.1\r\nHost: 127.0.0.1:47900\r\nOrigin: http://127.0.0.1:47900\r\n"
         "Origin: https://evil.example\r\n",
         true},
        {"PUT /api/x HTTP/1.1\r\nHost: 127.0.0.1:47900\r\nSec-Fetch-Site: cross-site\r\n", true},
        {"GET /ws HTTP/1.1\r\nHost: 127.0.0.1:47900\r\nConnection: Upgrade\r\nUpgrade: "
         "websocket\r\n"
         "Origin: https://evil.example\r\n",
         true},
        {"POST /api/x HTTP/1.0\r\nOrigin: http://127.0.0.1:47900\r\n", true}, // no Host
        // The application's own pages, a phone's, and plain navigation from elsewhere.
        {"POST /api/x HTTP/1.1\r\nHost: 127.0.0.1:47900\r\nOrigin: http://127.0.0.1:47900\r\n",
         false},
        {"POST /api/x HTTP/1.1\r\nHost: LOCALHOST:47900\r\nOrigin: http://localhost:47900\r\n",
         false},
        {"POST /x HTTP/1.1\r\nHost: 192.168.1.20:47901\r\nOrigin: http://192.168.1.20:47901\r\n",
         false},
        {"GET /ws HTTP/1.1\r\nHost: 127.0.0.1:47900\r\nConnection: Upgrade\r\nUpgrade: "
         "websocket\r\n"
         "Origin: http://127.0.0.1:47900\r\n",
         false},
        {"POST /api/x HTTP/1.1\r\nHost: 127.0.0.1:47900\r\nSec-Fetch-Site: same-origin\r\n", false},
        {"POST /api/x HTTP/1.1\r\nHost: 127.0.0.1:47900\r\n", false}, // not from a browser
        {"GET /invoices HTTP/1.1\r\nHost: 127.0.0.1:47900\r\nOrigin: https://evil.example\r\n"
         "Sec-Fetch-Site: cross-site\r\n",
         false},
        {"HEAD / HTTP/1.1\r\nHost: 127.0.0.1:47900\r\nSec-Fetch-Site: cross-site\r\n", false},
        {"OPTIONS / HTTP/1.1\r\nHost: 127.0.0.1:47900\r\nOrigin: https://evil.example\r\n", false},
    };
    for (const auto& c : cases) {
        bhttp::request_parser<bhttp::empty_body> parser;
        boost::system::error_code ec;
        const std::string text = std::string(c.request) + "\r\n";
        parser.put(asio::buffer(text), ec);
        ASSERT_FALSE(ec) << c.request;
        EXPECT_EQ(http::crossSiteRequest(parser.get(), parser.upgrade()), c.refused) << c.request;
    }
}

} // namespace
} // namespace vyn
