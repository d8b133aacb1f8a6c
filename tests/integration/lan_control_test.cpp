// The control API on /__lan, used from this computer, with a device on a network
// of the test's own to show the pairing links and the listener's effects.
#include "lan_device.hpp"
#include "lan_launcher.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <regex>

namespace vyn::test {
namespace {

const std::regex kSettingsText(R"(\{"enabled":(true|false),"token":"[0-9a-f]{32}"\})");

std::string hostName() {
    std::array<char, 256> name{};
    ::gethostname(name.data(), name.size() - 1);
    return name.data();
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

std::string tokenInFile(const std::filesystem::path& path) {
    const auto value = boost::json::parse(readFile(path));
    return std::string(value.at("token").as_string());
}

TEST(LanControl, HeaderCheckEnableRegenerateDisable) {
    DeviceNetwork network;
    if (!network.whyNot().empty()) GTEST_SKIP() << network.whyNot();
    LanLauncher launcher;
    ASSERT_TRUE(launcher.ok());
    const auto lanPort = launcher.lanPort();

    // A GET reads the status and changes nothing.
    auto status = launcher.status();
    EXPECT_EQ(boost::json::serialize(status),
              R"({"enabled":false,"error":"","machine":)" +
                  boost::json::serialize(boost::json::value(hostName())) +
                  R"(,"port":0,"urls":null})");
    EXPECT_FALSE(std::filesystem::exists(launcher.settingsPath()));

    // A POST without X-VYN equal to "1" is refused and changes nothing.
    for (const std::optional<std::string>& header :
         {std::optional<std::string>{}, std::optional<std::string>{"true"},
          std::optional<std::string>{"0"}}) {
        const auto answer = launcher.lan(bhttp::verb::post, R"({"enabled":true})", header);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->result_int(), 403u);
        EXPECT_EQ(answer->body(), "Forbidden\n");
        EXPECT_EQ((*answer)[bhttp::field::content_type], "text/plain; charset=utf-8");
    }
    EXPECT_FALSE(std::filesystem::exists(launcher.settingsPath()));
    EXPECT_TRUE(refusesConnections(lanPort));

    // Enabled: the listener runs on the asked port and the links carry the saved token.
    status = launcher.change(R"({"enabled":true})");
    EXPECT_EQ(status.at("enabled"), true);
    EXPECT_EQ(status.at("port"), lanPort);
    EXPECT_EQ(status.at("error"), "");
    const std::string settings = readFile(launcher.settingsPath());
    EXPECT_TRUE(std::regex_match(settings, kSettingsText)) << settings;
    EXPECT_EQ(modeOf(launcher.settingsPath()), 0600u);
    const std::string token = tokenInFile(launcher.settingsPath());
    EXPECT_EQ(tokenOfLinkFor(status, kLanHostAddress), token) << boost::json::serialize(status);
    const std::string started = "acces din rețea pornit pe portul " + std::to_string(lanPort);
    EXPECT_EQ(count(launcher.journal(), started), 1u);
    EXPECT_EQ(launcher.journal().find(token), std::string::npos) << "secrets stay out";

    // Enabled again: the same listener, no second journal line.
    status = launcher.change(R"({"enabled":true})");
    EXPECT_EQ(status.at("port"), lanPort);
    EXPECT_EQ(count(launcher.journal(), started), 1u);

    // Regenerated: a new token in the file and the links, the listener untouched.
    status = launcher.change(R"({"regenerate":true})");
    const std::string newToken = tokenInFile(launcher.settingsPath());
    EXPECT_NE(newToken, token);
    EXPECT_EQ(tokenOfLinkFor(status, kLanHostAddress), newToken);
    EXPECT_EQ(status.at("port"), lanPort);
    EXPECT_EQ(count(launcher.journal(), started), 1u);

    // A device never reaches the control API, paired or not.
    for (const std::string& cookie : {std::string(), "vyn_pair=" + newToken}) {
        const auto answer = deviceFetch(
            network, lanPort, deviceRequest(bhttp::verb::post, "/__lan", lanPort, cookie));
        ASSERT_TRUE(answer) << answer.error().message();
        EXPECT_EQ(answer->result_int(), 403u);
        EXPECT_EQ(answer->body(), "Forbidden\n");
    }

    // Disabled: no port, no links, the listener closed.
    status = launcher.change(R"({"enabled":false})");
    EXPECT_EQ(boost::json::serialize(status).find(R"("enabled":false,"error":"",)"), 1u);
    EXPECT_EQ(status.at("port"), 0);
    EXPECT_TRUE(status.at("urls").is_null());
    EXPECT_EQ(count(launcher.journal(), "network access stopped"), 1u);
    EXPECT_TRUE(deviceRefused(network, lanPort));
    EXPECT_TRUE(refusesConnections(lanPort));

    // An empty POST changes no setting but writes the file with the token in use.
    std::filesystem::remove(launcher.settingsPath());
    status = launcher.change("");
    EXPECT_EQ(status.at("enabled"), false);
    EXPECT_EQ(readFile(launcher.settingsPath()),
              R"({"enabled":false,"token":")" + newToken + "\"}");
    EXPECT_EQ(count(launcher.journal(), "network access stopped"), 1u);
}

TEST(LanControl, BusyPortFallsBackToAPortTheSystemPicks) {
    // Another program holds the asked port on every interface.
    asio::io_context io;
    tcp::acceptor holder(io, tcp::endpoint(asio::ip::address_v4::any(), 0));
    const auto busy = holder.local_endpoint().port();

    const std::string settings = R"({"enabled":true,"Other":1})";
    LanLauncher launcher(settings, busy);
    ASSERT_TRUE(launcher.ok());
    auto status = launcher.status();
    EXPECT_EQ(status.at("enabled"), true);
    EXPECT_EQ(status.at("error"), "");
    const auto port = status.at("port").as_int64();
    EXPECT_NE(port, 0);
    EXPECT_NE(port, busy);
    EXPECT_NE(launcher.journal().find("acces din rețea pornit pe portul " + std::to_string(port)),
              std::string::npos);
    // The fresh token made at start is not written back.
    EXPECT_EQ(readFile(launcher.settingsPath()), settings);

    // The body is read through 1024 bytes: an object that ends within them counts
    // whatever follows; one that does not, counts not at all.
    status = launcher.change(R"({"enabled":false})" + std::string(3000, ' '));
    EXPECT_EQ(status.at("enabled"), false);
    EXPECT_EQ(status.at("port"), 0);
    status = launcher.change(std::string(1020, ' ') + R"({"enabled":true})");
    EXPECT_EQ(status.at("enabled"), false);
    status = launcher.change(R"({"enabled":true,"regenerate":"yes"})");
    EXPECT_EQ(status.at("enabled"), true);
}

} // namespace
} // namespace vyn::test
