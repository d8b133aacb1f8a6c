// The pairing gate as a device on the network meets it: a client in a network
// namespace of the test's own, talking to the launcher's LAN listener.
#include "lan_device.hpp"
#include "lan_launcher.hpp"
#include "support/standin_reports.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>

namespace vyn::test {
namespace {

constexpr const char* kOneOff = "0123456789abcdef0123456789abcdee";

class LanPairing : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!network_.whyNot().empty()) GTEST_SKIP() << network_.whyNot();
        launcher_.emplace(std::string(R"({"enabled":true,"token":")") + kToken + "\"}");
        ASSERT_TRUE(launcher_->ok());
        port_ = launcher_->lanPort();
    }

    Response get(const std::string& target, const std::string& cookie = {}) {
        auto answer =
            deviceFetch(network_, port_, deviceRequest(bhttp::verb::get, target, port_, cookie));
        EXPECT_TRUE(answer) << target << ": " << answer.error().message();
        return answer ? *answer : Response{};
    }

    static void expectNotPairedPage(const Response& answer, const std::string& what) {
        EXPECT_EQ(answer.result_int(), 403u) << what;
        EXPECT_EQ(answer[bhttp::field::content_type], "text/html; charset=utf-8") << what;
        EXPECT_NE(answer.body().find("<h1>Device not paired</h1>"), std::string::npos) << what;
        EXPECT_EQ(answer.count(bhttp::field::set_cookie), 0u) << what;
    }

    static void expectPlain403(const Response& answer, const std::string& text) {
        EXPECT_EQ(answer.result_int(), 403u);
        EXPECT_EQ(answer[bhttp::field::content_type], "text/plain; charset=utf-8");
        EXPECT_EQ(answer["X-Content-Type-Options"], "nosniff");
        EXPECT_EQ(answer.body(), text + "\n");
    }

    static void expectPairingCookie(const Response& answer, const std::string& token) {
        const std::string cookie(answer[bhttp::field::set_cookie]);
        const std::regex shape(
            "vyn_pair=" + token +
            R"(; Path=/; Expires=(Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d\d )"
            R"([A-Z][a-z]{2} (\d{4}) \d\d:\d\d:\d\d GMT; HttpOnly; SameSite=Lax)");
        std::smatch match;
        ASSERT_TRUE(std::regex_match(cookie, match, shape)) << cookie;
        const auto today = std::chrono::year_month_day{
            std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
        EXPECT_EQ(std::stoi(match[2]), static_cast<int>(today.year()) + 1) << cookie;
    }

    static std::optional<EchoReport> echoOf(const Response& answer) {
        EXPECT_EQ(answer.result_int(), 200u) << answer.body();
        return parseEcho(answer.body());
    }

    DeviceNetwork network_;
    std::optional<LanLauncher> launcher_;
    unsigned short port_ = 0;
};

TEST_F(LanPairing, UnpairedDevicesGetThePageImagesAndNothingElse) {
    for (const std::string target :
         {"/", "/manifest.json", "/__ping", "/echo/x", "/pair", "/pair?t=", "/img/../echo/x",
          "/img/%2e%2e/echo/x", "/img/..", "/img"})
        expectNotPairedPage(get(target), target);
    expectPlain403(get("/__lan"), "Forbidden");
    expectPlain403(get("/__other"), "Forbidden");

    // One character off never pairs, whichever way it is presented.
    expectNotPairedPage(get(std::string("/pair?t=") + kOneOff), "t one off");
    expectNotPairedPage(get(std::string("/?pair=") + kOneOff), "pair one off");
    expectNotPairedPage(get("/", std::string("vyn_pair=") + kOneOff), "cookie one off");

    const auto icon = get("/img/icon-192.png");
    EXPECT_EQ(icon.result_int(), 200u);
    EXPECT_EQ(icon[bhttp::field::content_type], "image/png");
    EXPECT_TRUE(icon.body().starts_with("\x89PNG"));
}

TEST_F(LanPairing, PairingLinkSetsTheCookieAndPairedDevicesReachTheBackEnd) {
    const std::string token = kToken;
    const std::string cookie = "vyn_pair=" + token;

    const auto paired = get("/pair?t=" + token);
    EXPECT_EQ(paired.result_int(), 302u);
    EXPECT_EQ(paired[bhttp::field::location], "/?pair=" + token);
    EXPECT_EQ(paired[bhttp::field::content_type], "text/html; charset=utf-8");
    EXPECT_EQ(paired.body(), "<a href=\"/?pair=" + token + "\">Found</a>.\n");
    expectPairingCookie(paired, token);

    // The cookie alone passes the device on, without renewing it; the back-end sees
    // a caller that is not on this computer.
    auto answer = get("/echo/a?b=1", "theme=dark; " + cookie);
    EXPECT_EQ(answer.count(bhttp::field::set_cookie), 0u);
    auto echo = echoOf(answer);
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->target, "/echo/a?b=1");
    EXPECT_TRUE(echo->values("X-VYN-Local").empty());
    ASSERT_EQ(echo->values("X-VYN-Launch").size(), 1u);
    EXPECT_EQ(echo->values("X-VYN-Launch")[0].size(), 32u);

    // The pairing link pairs again even with a valid cookie.
    answer = get("/pair?t=" + token, cookie);
    EXPECT_EQ(answer.result_int(), 302u);
    expectPairingCookie(answer, token);

    // A wrong "t" on /pair is an ordinary path: forwarded for a paired device.
    answer = get(std::string("/pair?t=") + kOneOff, cookie);
    EXPECT_EQ(answer.result_int(), 404u);
    EXPECT_EQ(answer.body().find("Device not paired"), std::string::npos);

    // A first request that carries the token in "pair" is forwarded, query included,
    // and its answer brings the cookie.
    answer = get("/echo/start?pair=" + token);
    expectPairingCookie(answer, token);
    echo = echoOf(answer);
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->target, "/echo/start?pair=" + token);

    answer = get("/manifest.json", cookie);
    EXPECT_EQ(answer.result_int(), 200u);
    EXPECT_EQ(answer[bhttp::field::content_type], "application/manifest+json");
    EXPECT_EQ(answer.body(),
              R"({"name":"VYN Invoice","short_name":"VYN Invoice","start_url":"/?pair=)" + token +
                  R"(","scope":"/","display":"standalone","background_color":"#082640",)"
                  R"("theme_color":"#082640","icons":[{"src":"/img/icon-192.png",)"
                  R"("sizes":"192x192","type":"image/png"},{"src":"/img/icon-512.png",)"
                  R"("sizes":"512x512","type":"image/png"}]})");

    answer = get("/__ping", cookie);
    EXPECT_EQ(answer.result_int(), 200u);
    EXPECT_EQ(answer.body(), "vyn-invoice");
    expectPlain403(get("/__lan", cookie), "Forbidden");
    expectPlain403(get("/__ping/", cookie), "Forbidden");
}

TEST_F(LanPairing, RegeneratedTokenUnpairsAndDisabledAccessClosesEveryConnection) {
    const std::string oldCookie = std::string("vyn_pair=") + kToken;
    auto device = DeviceConnection::open(network_, port_);
    ASSERT_TRUE(device);
    auto local = LoopbackConnection::open(port_);
    ASSERT_TRUE(local);
    const auto onDevice = [&](const std::string& target, const std::string& cookie) {
        auto answer = device->exchange(deviceRequest(bhttp::verb::get, target, port_, cookie));
        EXPECT_TRUE(answer) << target << ": " << answer.error().message();
        return answer ? *answer : Response{};
    };
    const auto onLocal = [&](const std::string& target, const std::string& host) {
        Request request{bhttp::verb::get, target, 11};
        request.set(bhttp::field::host, host);
        EXPECT_FALSE(local->send(request));
        auto answer = local->receive();
        EXPECT_TRUE(answer) << target;
        return answer ? *answer : Response{};
    };
    const std::string localHost = "127.0.0.1:" + std::to_string(port_);

    EXPECT_EQ(onDevice("/echo/x", oldCookie).result_int(), 200u);

    // A new token unpairs the device at once: the connection its old cookie opened is
    // closed, and a new one with that cookie meets the not-paired page.
    const auto status = launcher_->change(R"({"regenerate":true})");
    const std::string token = tokenOfLinkFor(status, kLanHostAddress);
    ASSERT_EQ(token.size(), 32u) << boost::json::serialize(status);
    EXPECT_FALSE(device->awaitClose(std::chrono::milliseconds(5000)));
    device = DeviceConnection::open(network_, port_);
    ASSERT_TRUE(device);
    expectNotPairedPage(onDevice("/echo/x", oldCookie), "old cookie");
    const std::string link = "/pair?t=" + token;
    EXPECT_EQ(onDevice(link, oldCookie).result_int(), 302u);
    const std::string cookie = "vyn_pair=" + token;
    EXPECT_EQ(onDevice("/echo/x", cookie).result_int(), 200u);

    // This computer's own callers on the LAN listener pass without pairing, stamped as
    // local, and meet the front gate's rebinding guard there too.
    auto answer = onLocal("/__ping", localHost);
    EXPECT_EQ(answer.body(), "vyn-invoice");
    const auto echo = parseEcho(onLocal("/echo/y", localHost).body());
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->values("X-VYN-Local"), std::vector<std::string>{"1"});
    expectPlain403(onLocal("/__ping", std::string(kLanHostAddress) + ":" + std::to_string(port_)),
                   "Forbidden");

    // Switched off: the listener closes, and so does every connection it accepted.
    launcher_->change(R"({"enabled":false})");
    EXPECT_TRUE(deviceRefused(network_, port_));
    EXPECT_FALSE(device->awaitClose(std::chrono::milliseconds(5000)));
    EXPECT_FALSE(local->awaitClose());

    // Switched on again: the device, still paired, is served on a new connection.
    launcher_->change(R"({"enabled":true})");
    EXPECT_EQ(get("/echo/x", cookie).result_int(), 200u);
}

} // namespace
} // namespace vyn::test
