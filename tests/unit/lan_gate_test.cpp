#include "http_pipe.hpp"
#include "lan/lan_control.hpp"
#include "lan/lan_gate.hpp"
#include "lan/lan_state.hpp"

#include <gtest/gtest.h>

#include <mutex>

namespace vyn {
namespace {

constexpr const char* kPairingToken = "0123456789abcdef0123456789abcdef";

// Phone access as the test needs it, and as it was afterwards.
class LanSettings {
  public:
    LanSettings(bool enabled, std::string token) {
        const std::lock_guard guard(lanState().lock);
        saved_ = lanState().settings;
        lanState().settings = {enabled, std::move(token)};
    }
    ~LanSettings() {
        const std::lock_guard guard(lanState().lock);
        lanState().settings = saved_;
    }

  private:
    LanConfig saved_;
};

TEST(PairingGate, AnswersWhatItDecidesAndPassesTheRestOn) {
    struct Case {
        const char* name;
        bool enabled;
        const char* peer;
        std::string request;
        unsigned status;
        const char* body; // null: not compared
        const char* contentType;
        const char* location;
        bool setsCookie;
    };
    const std::string token = kPairingToken;
    const std::string host = "Host: 192.168.1.5:8123\r\n";
    const Case cases[] = {
        {"this computer, even when off", false, "127.0.0.1", "GET /__lan HTTP/1.1\r\n\r\n", 200,
         "router", "", "", false},
        {"a phone while off", false, "192.168.1.20",
         "GET / HTTP/1.1\r\n" + host + "Cookie: vyn_pair=" + token + "\r\n\r\n", 403,
         "Not available\n", "text/plain; charset=utf-8", "", false},
        {"a page elsewhere, before pairing has a say", true, "192.168.1.20",
         "POST /pair?t=" + token + " HTTP/1.1\r\n" + host +
             "Origin: http://evil.example\r\nContent-Length: 0\r\n\r\n",
         403, "Forbidden\n", "text/plain; charset=utf-8", "", false},
        {"the pairing link", true, "192.168.1.20",
         "GET /pair?t=" + token + " HTTP/1.1\r\n" + host + "\r\n", 302, nullptr,
         "text/html; charset=utf-8", "/?pair=0123456789abcdef0123456789abcdef", true},
        {"the pairing link with its token escaped", true, "192.168.1.20",
         "GET /pair?t=%30123456789abcdef0123456789abcdef HTTP/1.1\r\n" + host + "\r\n", 302,
         nullptr, "text/html; charset=utf-8", "/?pair=0123456789abcdef0123456789abcdef", true},
        {"the pairing link posted", true, "192.168.1.20",
         "POST /pair?t=" + token + " HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n", 302, "",
         "", "/?pair=0123456789abcdef0123456789abcdef", true},
        {"paired by the query: the router's answer carries the cookie", true, "192.168.1.20",
         "GET /?pair=" + token + " HTTP/1.1\r\n" + host + "\r\n", 200, "router", "", "", true},
        {"paired by a cookie in a second Cookie field", true, "192.168.1.20",
         "GET /api/x HTTP/1.1\r\n" + host + "Cookie: a=1\r\nCookie: vyn_pair=" + token + "\r\n\r\n",
         200, "router", "", "", false},
        {"an old cookie", true, "192.168.1.20",
         "GET / HTTP/1.1\r\n" + host + "Cookie: vyn_pair=fedcba9876543210fedcba9876543210\r\n\r\n",
         403, nullptr, "text/html; charset=utf-8", "", false},
        {"the manifest", true, "192.168.1.20",
         "GET /manifest.json HTTP/1.1\r\n" + host + "Cookie: vyn_pair=" + token + "\r\n\r\n", 200,
         nullptr, "application/manifest+json", "", false},
        {"a launcher route", true, "192.168.1.20",
         "GET /__lan HTTP/1.1\r\n" + host + "Cookie: vyn_pair=" + token + "\r\n\r\n", 403,
         "Forbidden\n", "text/plain; charset=utf-8", "", false},
    };
    const auto gate = lanGate(test::answersWith("router"));
    for (const auto& c : cases) {
        const LanSettings settings(c.enabled, kPairingToken);
        const auto outcome = test::serveOverPipe(gate, c.request, c.peer);
        ASSERT_TRUE(outcome.answered) << c.name;
        const auto& answer = outcome.answer;
        EXPECT_EQ(answer.result_int(), c.status) << c.name;
        if (c.body != nullptr) {
            EXPECT_EQ(answer.body(), c.body) << c.name;
        }
        EXPECT_EQ(answer[bhttp::field::content_type], c.contentType) << c.name;
        EXPECT_EQ(answer[bhttp::field::location], c.location) << c.name;
        const auto cookie = answer[bhttp::field::set_cookie];
        EXPECT_EQ(cookie.starts_with("vyn_pair=" + token + ";"), c.setsCookie) << c.name;
        EXPECT_EQ(answer.count(bhttp::field::set_cookie), c.setsCookie ? 1u : 0u) << c.name;
    }
}

TEST(LanControl, RefusesOtherComputersAndChangesWithoutTheCustomHeader) {
    struct Case {
        const char* name;
        const char* peer;
        const char* request;
    };
    const Case cases[] = {
        {"a phone asking for the status", "192.168.1.20", "GET /__lan HTTP/1.1\r\n\r\n"},
        {"a change without the header", "127.0.0.1",
         "POST /__lan HTTP/1.1\r\nContent-Length: 16\r\n\r\n{\"enabled\":true}"},
        {"a change with the header set otherwise", "127.0.0.1",
         "POST /__lan HTTP/1.1\r\nX-VYN: true\r\nContent-Length: 16\r\n\r\n{\"enabled\":true}"},
    };
    const LanSettings settings(false, kPairingToken);
    for (const auto& c : cases) {
        const auto outcome = test::serveOverPipe(serveLanControl, c.request, c.peer);
        ASSERT_TRUE(outcome.answered) << c.name;
        EXPECT_EQ(outcome.answer.result_int(), 403u) << c.name;
        EXPECT_EQ(outcome.answer.body(), "Forbidden\n") << c.name;
        const std::lock_guard guard(lanState().lock);
        EXPECT_FALSE(lanState().settings.enabled) << c.name;
    }
}

} // namespace
} // namespace vyn
