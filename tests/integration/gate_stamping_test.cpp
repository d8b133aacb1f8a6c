// What the back-end receives through the front gate, and what the gate answers
// itself: the launch and locality stamps that no client can forge or strip, the
// proxy's pass-through of target, Host and body, the rebinding guard and the
// launcher's own routes.
#include "support/body_pattern.hpp"
#include "support/running_launcher.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace vyn::test {
namespace {

using Values = std::vector<std::string>;

class GateStamping : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(launcher.ok()); }

    Request get(std::string target) {
        return makeRequest(bhttp::verb::get, std::move(target), launcher.port());
    }

    // The back-end's report of the request, or a recorded failure.
    std::optional<EchoReport> echo(Request request) {
        const auto answer = fetch(launcher.port(), std::move(request));
        if (!answer) {
            ADD_FAILURE() << "no answer: " << answer.error().message();
            return std::nullopt;
        }
        EXPECT_EQ(answer->result(), bhttp::status::ok) << answer->body();
        auto report = parseEcho(answer->body());
        EXPECT_TRUE(report) << answer->body();
        return report;
    }

    std::string launchToken() {
        const auto info = launcher.backendInfo();
        return info ? info->envValue("VYN_LAUNCH_TOKEN") : std::string();
    }

    RunningLauncher launcher;
};

bool isToken(const std::string& text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

TEST_F(GateStamping, ClientCopiesOfTheStampsAreReplacedWhateverTheirCase) {
    const std::string forged = "0123456789abcdef0123456789abcdef";
    Request request = get("/echo");
    request.insert("X-VYN-Launch", forged);
    request.insert("x-vyn-launch", "second");
    request.insert("X-VYN-Local", "0");
    request.insert("x-vyn-LOCAL", "0");
    request.insert("X-VYN-Key-OK", "1");
    request.insert("x-vyn-key-ok", "1");
    request.insert("X-Vyn-Key-Ok", "1");

    const auto report = echo(request);
    ASSERT_TRUE(report);
    const std::string token = launchToken();
    EXPECT_TRUE(isToken(token)) << token;
    EXPECT_NE(token, forged);
    EXPECT_EQ(report->values("X-VYN-Launch"), Values{token});
    EXPECT_EQ(report->values("X-VYN-Local"), Values{"1"});
    EXPECT_EQ(report->values("X-VYN-Key-OK"), Values{});
}

// Whom the stand-in's start page says it was requested from: "local" or "remote".
std::string localityOf(const Response& page) {
    const std::string_view marker = "<span class=\"badge ";
    const auto at = page.body().find(marker);
    if (at == std::string::npos) return "";
    const auto start = at + marker.size();
    return page.body().substr(start, page.body().find('"', start) - start);
}

// The back-end believes the locality and key stamps only beside the launch token, so a
// program on this computer that writes them straight to the private port is a stranger.
TEST_F(GateStamping, TheBackendBelievesStampsOnlyBesideTheLaunchToken) {
    const auto info = launcher.backendInfo();
    ASSERT_TRUE(info);
    const unsigned short privatePort = info->port();
    ASSERT_NE(privatePort, 0);
    const auto page = [](unsigned short port, std::optional<std::string> token) {
        Request request = makeRequest(bhttp::verb::get, "/", port);
        request.set("X-VYN-Local", "1");
        if (token) request.set("X-VYN-Launch", *token);
        return fetch(port, request);
    };
    const auto throughTheGate = page(launcher.port(), std::nullopt);
    ASSERT_TRUE(throughTheGate);
    EXPECT_EQ(localityOf(*throughTheGate), "local");
    const auto direct = page(privatePort, std::nullopt);
    ASSERT_TRUE(direct);
    EXPECT_EQ(localityOf(*direct), "remote");
    const auto directWithToken = page(privatePort, launchToken());
    ASSERT_TRUE(directWithToken);
    EXPECT_EQ(localityOf(*directWithToken), "local");

    Request reset = makeRequest(bhttp::verb::post, "/api/password/reset-local", privatePort);
    reset.set("X-VYN-Local", "1");
    reset.set("X-VYN-Key-OK", "1");
    reset.set(bhttp::field::content_type, "application/json");
    reset.body() = R"({"key":"ABCD-1234-EFGH"})";
    reset.prepare_payload();
    const auto refused = fetch(privatePort, reset);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->result_int(), 403) << refused->body();
}

TEST_F(GateStamping, NamingTheStampsInConnectionCannotStripThem) {
    Request request = get("/echo");
    request.set(bhttp::field::connection, "X-VYN-Local, X-VYN-Launch, keep-alive");
    request.insert("X-VYN-Local", "0");

    const auto report = echo(request);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->values("X-VYN-Launch"), Values{launchToken()});
    EXPECT_EQ(report->values("X-VYN-Local"), Values{"1"});
}

TEST_F(GateStamping, HopByHopHeadersStayAtTheGate) {
    Request request = get("/echo");
    request.set(bhttp::field::connection, "keep-alive, X-Private");
    request.insert("X-Private", "for the gate only");
    request.insert("Keep-Alive", "timeout=5");
    request.insert("Proxy-Connection", "keep-alive");
    request.insert("Proxy-Authorization", "Basic dXNlcjpwYXNz");
    request.insert("TE", "gzip");
    request.insert("Trailer", "X-Checksum");
    request.insert("Upgrade", "h2c");
    request.insert("X-Ordinary", "kept");

    const auto report = echo(request);
    ASSERT_TRUE(report);
    for (const char* name : {"X-Private", "Keep-Alive", "Proxy-Connection", "Proxy-Authorization",
                             "TE", "Trailer", "Upgrade"})
        EXPECT_EQ(report->values(name), Values{}) << name;
    EXPECT_EQ(report->values("X-Ordinary"), Values{"kept"});
}

TEST_F(GateStamping, MethodTargetHostAndBodyPassUnchanged) {
    const std::string target = "/echo/x%2Fy/./z?b=2&a=1&a=%2F%20&empty=&plus=a+b";
    const std::string body = patternBytes(1000);
    Request request = makeRequest(bhttp::verb::put, target, launcher.port());
    request.set(bhttp::field::host, "localhost:" + std::to_string(launcher.port()));
    request.insert("X-Forwarded-For", "10.1.2.3");
    request.body() = body;

    const auto report = echo(request);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->method, "PUT");
    EXPECT_EQ(report->target, target);
    EXPECT_EQ(report->values("Host"), Values{"localhost:" + std::to_string(launcher.port())});
    EXPECT_EQ(report->values("X-Forwarded-For"), Values{"10.1.2.3, 127.0.0.1"});
    EXPECT_EQ(report->bodyLength, body.size());
    EXPECT_EQ(report->bodySha256, sha256Hex(body));
}

// A page in the user's browser may rebind its own name to 127.0.0.1; the Host it
// sends still names it, and the gate refuses it before anything is forwarded.
TEST_F(GateStamping, OnlyLoopbackHostNamesPassTheRebindingGuard) {
    struct Case {
        std::string host;
        bool passes;
    };
    const std::string port = std::to_string(launcher.port());
    const Case cases[] = {
        {"127.0.0.1:" + port, true},
        {"127.0.0.1", true},
        {"localhost", true},
        {"localhost.", true},
        {"LOCALHOST:47900", true},
        {"LocalHost.:" + port, true},
        {"[::1]", true},
        {"[::1]:" + port, true},
        {"evil.example", false},
        {"evil.example:" + port, false},
        {"127.0.0.1.evil.example", false},
        {"localhost.evil.example", false},
        {"127.0.0.2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("Host: " + c.host);
        Request request = get("/echo");
        request.set(bhttp::field::host, c.host);
        const auto answer = fetch(launcher.port(), request);
        ASSERT_TRUE(answer) << answer.error().message();
        if (c.passes) {
            ASSERT_EQ(answer->result(), bhttp::status::ok) << answer->body();
            const auto report = parseEcho(answer->body());
            ASSERT_TRUE(report);
            EXPECT_EQ(report->values("Host"), Values{c.host});
        } else {
            EXPECT_EQ(answer->result(), bhttp::status::forbidden);
            EXPECT_EQ(answer->body(), "Forbidden\n");
            EXPECT_EQ((*answer)[bhttp::field::content_type], "text/plain; charset=utf-8");
        }
    }
}

TEST_F(GateStamping, PingAnswersEveryMethod) {
    for (const auto method : {bhttp::verb::get, bhttp::verb::post, bhttp::verb::put,
                              bhttp::verb::delete_, bhttp::verb::patch, bhttp::verb::options}) {
        SCOPED_TRACE(std::string(bhttp::to_string(method)));
        Request request = makeRequest(method, "/__ping", launcher.port());
        if (method == bhttp::verb::post) request.body() = "ignored";
        const auto answer = fetch(launcher.port(), request);
        ASSERT_TRUE(answer) << answer.error().message();
        EXPECT_EQ(answer->result(), bhttp::status::ok);
        EXPECT_EQ(answer->body(), "vyn-invoice");
        EXPECT_EQ((*answer)[bhttp::field::content_type], "text/plain; charset=utf-8");
    }
    const auto head =
        fetch(launcher.port(), makeRequest(bhttp::verb::head, "/__ping", launcher.port()));
    ASSERT_TRUE(head) << head.error().message();
    EXPECT_EQ(head->result(), bhttp::status::ok);
}

TEST_F(GateStamping, LauncherRoutesMatchTheDecodedPathExactly) {
    struct Case {
        const char* target;
        bool ping;
    };
    const Case cases[] = {
        {"/__ping?probe=1", true}, {"/%5F%5Fping", true}, {"/__nope", false},
        {"/__ping/", false},       {"/__PING", false},    {"/__", false},
        {"/%5F%5Fnope", false},    {"/__ping%2F", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const auto answer = fetch(launcher.port(), get(c.target));
        ASSERT_TRUE(answer) << answer.error().message();
        if (c.ping) {
            EXPECT_EQ(answer->result(), bhttp::status::ok);
            EXPECT_EQ(answer->body(), "vyn-invoice");
        } else {
            EXPECT_EQ(answer->result(), bhttp::status::not_found);
            EXPECT_EQ(answer->body(), "404 page not found\n");
            EXPECT_EQ((*answer)[bhttp::field::content_type], "text/plain; charset=utf-8");
            EXPECT_EQ((*answer)["X-Content-Type-Options"], "nosniff");
        }
    }
}

TEST_F(GateStamping, MalformedRequestsGet400AndTheConnectionCloses) {
    const std::string port = std::to_string(launcher.port());
    const std::string cases[] = {
        "NOT AN HTTP REQUEST\r\n\r\n",
        "GET /echo HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\nNo colon here\r\n\r\n",
        "GET /echo HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\nContent-Length: many\r\n\r\n",
    };
    for (const auto& raw : cases) {
        SCOPED_TRACE(raw);
        auto connection = LoopbackConnection::open(launcher.port());
        ASSERT_TRUE(connection);
        ASSERT_FALSE(connection->sendRaw(raw));
        const auto answer = connection->receive();
        ASSERT_TRUE(answer) << answer.error().message();
        EXPECT_EQ(answer->result(), bhttp::status::bad_request);
        EXPECT_FALSE(connection->awaitClose());
    }
}

} // namespace
} // namespace vyn::test
