#include "lan/lan_listener.hpp"
#include "lan/lan_state.hpp"
#include "lan/lan_threads.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

namespace vyn {
namespace {

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class LanListenerState : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = temp_.path().string();
        ::setenv("VYN_USERDIR", folder_.c_str(), 1);
        ::setenv("VYN_LAN_PORT", "0", 1); // a port the system picks, never a fixed one
        LanState& lan = lanState();
        const std::lock_guard guard(lan.lock);
        lan.settings = {true, "0123456789abcdef0123456789abcdef"};
        lan.inner = [](http::Exchange&) -> asio::awaitable<void> { co_return; };
    }
    void TearDown() override {
        stopLAN();
        ::unsetenv("VYN_USERDIR");
        ::unsetenv("VYN_LAN_PORT");
    }

    std::string journal() const {
        std::ostringstream text;
        text << std::ifstream(folder_ + "/jurnal.txt").rdbuf();
        return text.str();
    }
    static int port() {
        LanState& lan = lanState();
        const std::lock_guard guard(lan.lock);
        return lan.port;
    }
    static std::string lastError() {
        LanState& lan = lanState();
        const std::lock_guard guard(lan.lock);
        return lan.lastError;
    }

    test::TempDir temp_;
    std::string folder_;
};

TEST_F(LanListenerState, FailedStartKeepsTheErrorUntilAStartSucceeds) {
    // The event loop and its reactor need descriptors of their own; both are made
    // here, before the descriptors run out.
    { tcp::acceptor warm(lanIoThreads().context()); }

    // With no descriptor left, neither listen attempt can make a socket.
    rlimit limits{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limits), 0);
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit exhausted = limits;
    exhausted.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &exhausted), 0);
    startLAN();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limits), 0);

    EXPECT_EQ(port(), 0);
    EXPECT_EQ(lastError(), std::error_code(EMFILE, std::system_category()).message());

    startLAN();
    const int running = port();
    EXPECT_NE(running, 0);
    EXPECT_EQ(lastError(), "");
    const std::string started = "acces din rețea pornit pe portul " + std::to_string(running);
    EXPECT_EQ(count(journal(), started), 1u);

    startLAN(); // already running: nothing changes, nothing is written
    EXPECT_EQ(port(), running);
    EXPECT_EQ(count(journal(), "acces din rețea pornit"), 1u);

    stopLAN();
    stopLAN(); // none running: no second line
    EXPECT_EQ(port(), 0);
    EXPECT_EQ(count(journal(), "network access stopped"), 1u);
}

TEST_F(LanListenerState, DisabledAccessStartsNothing) {
    {
        LanState& lan = lanState();
        const std::lock_guard guard(lan.lock);
        lan.settings.enabled = false;
    }
    startLAN();
    EXPECT_EQ(port(), 0);
    EXPECT_EQ(journal(), "");
}

} // namespace
} // namespace vyn
