/*
 * Starts a launcher over a temporary user folder and turns its /__lan answers into JSON objects.
 * status and change both go through lan and then statusOf, which records a test failure and
 * returns an empty object when there is nothing to parse. Requests need the running launcher's
 * port, so check ok() first.
 */
#include "lan_launcher.hpp"

#include <gtest/gtest.h>

namespace vyn::test {

LanLauncher::LanLauncher(std::optional<std::string> settings,
                         std::optional<unsigned short> lanPort) {
    // The reservation lives in a member, as long as this object does. A port passed in is not
    // reserved, which lets a test ask for a busy one.
    if (!lanPort) lanPort = reservedLanPort_.emplace().port();
    lanPort_ = *lanPort;
    if (settings) writeFile(settingsPath(), *settings);
    LaunchOptions options;
    options.userDir = userDir_.path().string();
    options.env.emplace_back("VYN_LAN_PORT", std::to_string(lanPort_));
    launcher_.emplace(std::move(options));
}

boost::system::result<Response> LanLauncher::lan(bhttp::verb method, std::string body,
                                                 std::optional<std::string> xVyn) {
    auto request = makeRequest(method, "/__lan", port());
    // nullopt leaves the header out altogether, which differs from sending "0".
    if (xVyn) request.set("X-VYN", *xVyn);
    request.body() = std::move(body);
    // Must follow the body, from which it sets Content-Length.
    request.prepare_payload();
    return fetch(port(), std::move(request));
}

namespace {

boost::json::object statusOf(const boost::system::result<Response>& answer) {
    if (!answer) {
        ADD_FAILURE() << "/__lan: " << answer.error().message();
        return {};
    }
    // These checks don't stop the function, so a wrong status or header still leaves the body to
    // be parsed.
    EXPECT_EQ(answer->result_int(), 200u) << answer->body();
    EXPECT_EQ((*answer)[bhttp::field::content_type], "application/json");
    EXPECT_EQ((*answer)[bhttp::field::cache_control], "no-store");
    EXPECT_TRUE(answer->body().ends_with("}\n")) << answer->body();
    boost::system::error_code ec;
    auto value = boost::json::parse(answer->body(), ec);
    if (ec || !value.is_object()) {
        ADD_FAILURE() << "not a JSON object: " << answer->body();
        return {};
    }
    return value.as_object();
}

} // namespace

boost::json::object LanLauncher::status() {
    return statusOf(lan(bhttp::verb::get));
}

boost::json::object LanLauncher::change(std::string body) {
    return statusOf(lan(bhttp::verb::post, std::move(body)));
}

std::string tokenOfLinkFor(const boost::json::object& status, const std::string& address) {
    const auto* urls = status.if_contains("urls");
    if (urls == nullptr || !urls->is_array()) return {};
    // The closing colon keeps an address ending in .1 from matching one ending in .10.
    const std::string prefix = "http://" + address + ":";
    for (const auto& url : urls->as_array()) {
        if (!url.is_string()) continue;
        const std::string text(url.as_string());
        const auto t = text.find("/pair?t=");
        // "/pair?t=" has 8 characters; everything after it is the token, so "/pair?t=abc" gives
        // "abc".
        if (text.starts_with(prefix) && t != std::string::npos) return text.substr(t + 8);
    }
    return {};
}

} // namespace vyn::test
