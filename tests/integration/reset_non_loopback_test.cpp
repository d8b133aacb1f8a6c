// The local password reset asked for by a caller that is not on this computer: a
// client in a network namespace of the test's own, over a veth pair, reaching a
// server on the host side of the pair whose handler is resetLocal.
#include "core/messages.hpp"
#include "gate/json_error.hpp"
#include "http/io_threads.hpp"
#include "http/reverse_proxy.hpp"
#include "http/server.hpp"
#include "reset/installation_key.hpp"
#include "reset/reset_local.hpp"
#include "support/loopback_client.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace vyn {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A subnet of the test's own, on a link that exists only while the test runs.
constexpr const char* kHostAddress = "10.232.0.1";
constexpr const char* kHostCidr = "10.232.0.1/24";
constexpr const char* kPeerAddress = "10.232.0.2";
constexpr const char* kPeerCidr = "10.232.0.2/24";

// Runs a command without a shell; its exit status, or -1 when it could not run.
int run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A network namespace joined to this one by a veth pair; both go when it goes.
class PeerNamespace {
  public:
    PeerNamespace() {
        const std::string id = std::to_string(::getpid());
        name_ = "vynreset" + id;
        hostLink_ = "vrh" + id;
        const std::string peerLink = "vrn" + id;
        if (run({"ip", "netns", "add", name_}) != 0) {
            whyNot_ = "network namespaces can't be made here (needs root and iproute2)";
            return;
        }
        made_ = true;
        const std::vector<std::vector<std::string>> steps = {
            {"ip", "link", "add", hostLink_, "type", "veth", "peer", "name", peerLink},
            {"ip", "link", "set", peerLink, "netns", name_},
            {"ip", "addr", "add", kHostCidr, "dev", hostLink_},
            {"ip", "link", "set", hostLink_, "up"},
            {"ip", "-n", name_, "addr", "add", kPeerCidr, "dev", peerLink},
            {"ip", "-n", name_, "link", "set", peerLink, "up"},
        };
        for (const auto& step : steps) {
            if (run(step) != 0) {
                whyNot_ = "the veth pair could not be set up (" + step[1] + " " + step[2] + ")";
                return;
            }
        }
    }
    ~PeerNamespace() {
        if (!made_) return;
        run({"ip", "netns", "del", name_}); // takes the peer end, and so the pair, with it
        run({"ip", "link", "del", hostLink_});
    }
    PeerNamespace(const PeerNamespace&) = delete;
    PeerNamespace& operator=(const PeerNamespace&) = delete;

    // Empty when the namespace and its link are ready.
    const std::string& whyNot() const { return whyNot_; }

    // Runs `work` on a thread that has joined the namespace: sockets it makes live
    // there.
    template <class Work> auto runInside(Work work) const -> decltype(work()) {
        decltype(work()) result{};
        std::thread inside([&] {
            const int fd = ::open(("/var/run/netns/" + name_).c_str(), O_RDONLY | O_CLOEXEC);
            const bool joined = fd >= 0 && ::setns(fd, CLONE_NEWNET) == 0;
            if (fd >= 0) ::close(fd);
            if (joined)
                result = work();
            else
                ADD_FAILURE() << "could not join " << name_;
        });
        inside.join();
        return result;
    }

  private:
    std::string name_;
    std::string hostLink_;
    std::string whyNot_;
    bool made_ = false;
};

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
        if (!peer_.whyNot().empty()) GTEST_SKIP() << peer_.whyNot();
        ::setenv("VYN_USERDIR", userDir_.path().c_str(), 1);
        std::ofstream(keyFile()) << "ABCD-1234-EFGH\n";

        server_.emplace(tcp::acceptor(io_.context(), {asio::ip::make_address(kHostAddress), 0}),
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

    PeerNamespace peer_;
    test::TempDir userDir_;
    http::IoThreads io_{1};
    // Where an accepted request would go; nothing listens there, so reaching it would
    // show as 502.
    http::ReverseProxy proxy_{tcp::endpoint(asio::ip::make_address("127.0.0.1"), test::freePort()),
                              [](bhttp::request_header<>&, const http::Exchange&) {}};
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
        const auto answer = peer_.runInside([&] { return exchange(server, resetRequest(body)); });
        ASSERT_TRUE(answer) << "body of " << body.size() << " bytes";
        EXPECT_EQ(answer->response.result_int(), 403);
        EXPECT_EQ(answer->response[bhttp::field::content_type], "application/json");
        EXPECT_EQ(answer->response.body(), jsonErrorBody(message("reset_local_only")));
        // No wrong-key wait for a caller that may not ask at all.
        EXPECT_LT(answer->took, 900ms);
    }

    {
        std::lock_guard<std::mutex> hold(peersLock_);
        EXPECT_EQ(peers_, (std::vector<std::string>{kPeerAddress, kPeerAddress}));
    }
    // The key was never looked at, so the plain key has not been replaced yet, and
    // nothing was journalled.
    EXPECT_EQ(fileText(keyFile()), "ABCD-1234-EFGH\n");
    EXPECT_EQ(fileText(userDir_ / "jurnal.txt").find("local password reset"), std::string::npos);
}

} // namespace
} // namespace vyn
