// The local password reset asked for by a caller that is not on this computer: a
// client in a network namespace of the test's own, over a veth pair, reaching a
// server on the host side of the pair whose handler is resetLocal.
#include "core/messages.hpp"
#include "http/io_threads.hpp"
#include "http/json_error.hpp"
#include "http/reverse_proxy.hpp"
#include "http/server.hpp"
#include "lan_device.hpp"
#include "reset/installation_key.hpp"
#include "reset/reset_local.hpp"
#include "support/loopback_client.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

namespace vyn {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Answer {
    test::Response response;
    Clock::duration took{};
};

// One request on a fresh connection, bounded in time.
std::optional<Answer> exchange(tcp::endpoint to, test::Request request) {
    asio::io_context context;
    std::optional<Answer> answer;
    const auto start = Clock::now();
    asio::co_spawn(
        context,
        [&]() -> asio::awaitable<void> {
            beast::tcp_stream stream(context);
            stream.expires_after(10s);
            auto [connectError] =
                co_await stream.async_connect(to, asio::as_tuple(asio::use_awaitable));
            if (connectError) {
                ADD_FAILURE() << "connect: " << connectError.message();
                co_return;
            }
            auto [writeError, written] =
                co_await bhttp::async_write(stream, request, asio::as_tuple(asio::use_awaitable));
            // The server may answer and close before taking the whole body.
            beast::flat_buffer buffer;
            test::Response response;
            auto [readError, read] = co_await bhttp::async_read(
                stream, buffer, response, asio::as_tuple(asio::use_awaitable));
            if (readError) {
                ADD_FAILURE() << "read: " << readError.message()
                              << (writeError ? ", write: " + writeError.message() : "");
                co_return;
            }
            answer = Answer{std::move(response), Clock::now() - start};
        },
        asio::detached);
    context.run();
    return answer;
}

class ResetFromTheNetwork : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!device_.whyNot().empty()) GTEST_SKIP() << device_.whyNot();
        ::setenv("VYN_USERDIR", userDir_.path().c_str(), 1);
        std::ofstream(keyFile()) << "ABCD-1234-EFGH\n";

        server_.emplace(
            tcp::acceptor(io_.context(), {asio::ip::make_address(test::kLanHostAddress), 0}),
            [this](http::Exchange& ex) {
                std::lock_guard<std::mutex> hold(peersLock_);
                peers_.push_back(ex.remote.address().to_string());
                return resetLocal(ex, proxy_);
            });
        server_->start();
    }
    void TearDown() override {
        if (server_) server_->close();
        ::unsetenv("VYN_USERDIR");
    }

    std::string keyFile() const { return userDir_ / kInstallationKeyFile; }
    std::string fileText(const std::string& path) const {
        std::ostringstream out;
        out << std::ifstream(path).rdbuf();
        return out.str();
    }

    test::Request resetRequest(std::string body) const {
        test::Request request{bhttp::verb::post, "/api/password/reset-local", 11};
        request.set(bhttp::field::host, "127.0.0.1:47900");
        request.set(bhttp::field::content_type, "application/json");
        request.set("X-VYN-Local", "1");
        request.set("X-VYN-Key-OK", "1");
        request.set("X-Forwarded-For", "127.0.0.1");
        request.body() = std::move(body);
        request.prepare_payload();
        return request;
    }

    test::DeviceNetwork device_;
    test::TempDir userDir_;
    http::IoThreads io_{1};
    // Where an accepted request would go; nothing listens there, so reaching it would
    // show as 502.
    test::ReservedPort nowhere_;
    http::ReverseProxy proxy_{tcp::endpoint(asio::ip::make_address("127.0.0.1"), nowhere_.port()),
                              [](http::OutgoingFields&, const http::Exchange&) {}};
    std::optional<http::Server> server_;
    std::mutex peersLock_;
    std::vector<std::string> peers_; // the callers as the server saw them
};

TEST_F(ResetFromTheNetwork, IsRefusedAtOnceWithoutReadingOrJournalling) {
    const tcp::endpoint server = server_->localEndpoint();
    const std::string rightKey = R"({"key":"ABCD-1234-EFGH"})";
    const std::string overLimit =
        R"({"key":"ABCD-1234-EFGH","pad":")" + std::string(9000, 'x') + "\"}";

    for (const std::string& body : {rightKey, overLimit}) {
        std::optional<Answer> answer;
        ASSERT_TRUE(device_.runInside([&] { answer = exchange(server, resetRequest(body)); }));
        ASSERT_TRUE(answer) << "body of " << body.size() << " bytes";
        EXPECT_EQ(answer->response.result_int(), 403);
        EXPECT_EQ(answer->response[bhttp::field::content_type], "application/json");
        EXPECT_EQ(answer->response.body(), http::jsonErrorBody(message("reset_local_only")));
        // No wrong-key wait for a caller that may not ask at all.
        EXPECT_LT(answer->took, 900ms);
    }

    {
        std::lock_guard<std::mutex> hold(peersLock_);
        EXPECT_EQ(peers_,
                  (std::vector<std::string>{test::kLanDeviceAddress, test::kLanDeviceAddress}));
    }
    // The key was never looked at, so the plain key has not been replaced yet, and
    // nothing was journalled.
    EXPECT_EQ(fileText(keyFile()), "ABCD-1234-EFGH\n");
    EXPECT_EQ(fileText(userDir_ / "jurnal.txt").find("local password reset"), std::string::npos);
}

} // namespace
} // namespace vyn
