// Revocation reaches connections already open: a device whose access is turned off,
// or whose pairing code is replaced, loses its open event stream at once; and one
// device cannot hold more than its share of connections.
#include "lan_device.hpp"
#include "lan_launcher.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace vyn::test {
namespace {

using std::chrono::milliseconds;

// A revoked stream closes within a second; this leaves room for a loaded machine and
// still tells it apart from the stream's own end, 30 s on.
constexpr milliseconds kCutOffLimit{5000};

class LanRevocation : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!network_.whyNot().empty()) GTEST_SKIP() << network_.whyNot();
        launcher_.emplace(std::string(R"({"enabled":true,"token":")") + kToken + "\"}");
        ASSERT_TRUE(launcher_->ok());
        port_ = launcher_->lanPort();
    }

    // A device's connection holding an open event stream of the back-end's.
    std::optional<DeviceConnection> openStream(const std::string& cookie, const std::string& id) {
        auto device = DeviceConnection::open(network_, port_);
        if (!device) return std::nullopt;
        const auto head = device->startStream(
            deviceRequest(bhttp::verb::get, "/stream?n=3&id=" + id, port_, cookie));
        EXPECT_TRUE(head && head->result_int() == 200u);
        return device;
    }

    DeviceNetwork network_;
    std::optional<LanLauncher> launcher_;
    unsigned short port_ = 0;
};

TEST_F(LanRevocation, ANewPairingCodeCutsOffWhatTheOldOneLetIn) {
    const std::string oldCookie = std::string("vyn_pair=") + kToken;
    auto stream = openStream(oldCookie, "old-code");
    ASSERT_TRUE(stream);
    // An unpaired device that only loads images was never let in by the code.
    auto images = DeviceConnection::open(network_, port_);
    ASSERT_TRUE(images);
    ASSERT_EQ(
        images->exchange(deviceRequest(bhttp::verb::get, "/img/icon-192.png", port_))->result_int(),
        200u);

    const auto status = launcher_->change(R"({"regenerate":true})");
    EXPECT_FALSE(stream->awaitClose(kCutOffLimit)) << "the stream outlived the old code";
    const auto refused =
        deviceFetch(network_, port_, deviceRequest(bhttp::verb::get, "/", port_, oldCookie));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->result_int(), 403u);
    const auto stillServed =
        images->exchange(deviceRequest(bhttp::verb::get, "/img/icon-192.png", port_));
    ASSERT_TRUE(stillServed) << stillServed.error().message();
    EXPECT_EQ(stillServed->result_int(), 200u);

    // The new code lets in again.
    const std::string newToken = tokenOfLinkFor(status, kLanHostAddress);
    ASSERT_EQ(newToken.size(), 32u);
    EXPECT_TRUE(openStream("vyn_pair=" + newToken, "new-code"));
}

TEST_F(LanRevocation, TurningAccessOffClosesEveryConnectionOfTheListener) {
    const std::string cookie = std::string("vyn_pair=") + kToken;
    auto stream = openStream(cookie, "off");
    ASSERT_TRUE(stream);
    auto idle = DeviceConnection::open(network_, port_);
    ASSERT_TRUE(idle);
    ASSERT_TRUE(idle->exchange(deviceRequest(bhttp::verb::get, "/", port_, cookie)));

    launcher_->change(R"({"enabled":false})");
    EXPECT_FALSE(stream->awaitClose(kCutOffLimit)) << "the stream outlived phone access";
    EXPECT_FALSE(idle->awaitClose(kCutOffLimit));
    EXPECT_TRUE(deviceRefused(network_, port_));
}

TEST_F(LanRevocation, OneDeviceHoldsAtMostItsShareOfConnections) {
    std::vector<DeviceConnection> held;
    for (int i = 0; i < 32; ++i) {
        auto connection = DeviceConnection::open(network_, port_);
        ASSERT_TRUE(connection) << i;
        held.push_back(std::move(*connection));
    }
    // Each of them is being served, so all 32 count before the next arrives.
    for (auto& connection : held)
        ASSERT_TRUE(
            connection.exchange(deviceRequest(bhttp::verb::get, "/img/icon-192.png", port_)));
    auto excess = DeviceConnection::open(network_, port_);
    ASSERT_TRUE(excess) << "the connection is accepted, then closed";
    EXPECT_FALSE(excess->awaitClose(kCutOffLimit));

    held.pop_back(); // one closes: room for another
    EXPECT_TRUE([&] {
        for (int attempt = 0; attempt < 100; ++attempt) {
            auto again = DeviceConnection::open(network_, port_);
            if (again &&
                again->exchange(deviceRequest(bhttp::verb::get, "/img/icon-192.png", port_)))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // until the close is seen
        }
        return false;
    }());
    // The public port is untouched by any of this.
    EXPECT_TRUE(
        fetch(launcher_->port(), makeRequest(bhttp::verb::get, "/__ping", launcher_->port())));
}

} // namespace
} // namespace vyn::test
