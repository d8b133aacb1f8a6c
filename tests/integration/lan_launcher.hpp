#pragma once
// A launcher for the phone-access tests: a temporary user folder that may hold a
// retea.json from the start, a LAN port kept for it alone through VYN_LAN_PORT, and short
// ways to use /__lan from this computer.
#include "support/running_launcher.hpp"
#include "support/text_files.hpp"

#include <boost/json.hpp>

#include <optional>
#include <string>

namespace vyn::test {

// A pairing token for settings written before a start, and so the cookie of a device
// paired with it.
inline constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

class LanLauncher {
  public:
    // `settings`: the text of retea.json before the start; no file when absent.
    // `lanPort`: what VYN_LAN_PORT asks for; a port reserved for this launcher when absent.
    explicit LanLauncher(std::optional<std::string> settings = std::nullopt,
                         std::optional<unsigned short> lanPort = std::nullopt);

    bool ok() const { return launcher_ && launcher_->ok(); }
    unsigned short port() const { return launcher_->port(); }
    unsigned short lanPort() const { return lanPort_; } // as asked through VYN_LAN_PORT
    std::filesystem::path settingsPath() const { return userDir_.path() / "retea.json"; }
    std::string journal() const { return readFile(userDir_.path() / "jurnal.txt"); }

    // A request to /__lan through the public loopback listener.
    boost::system::result<Response> lan(bhttp::verb method, std::string body = {},
                                        std::optional<std::string> xVyn = "1");
    // The status, parsed; an empty object (and a test failure) when it can't be had.
    boost::json::object status();
    // POST with X-VYN: 1 and `body`; returns the status it answers.
    boost::json::object change(std::string body);

  private:
    TempDir userDir_;
    std::optional<ReservedPort> reservedLanPort_;
    unsigned short lanPort_ = 0;
    std::optional<RunningLauncher> launcher_;
};

// The token of the first pairing link that names `address`; empty when none does.
std::string tokenOfLinkFor(const boost::json::object& status, const std::string& address);

} // namespace vyn::test
