#include "core/backend_supervisor.hpp"
#include "core/supervisor.hpp"
#include "core/token.hpp"
#include "http/beast.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace {

namespace asio = vyn::asio;
namespace beast = vyn::beast;
namespace bhttp = vyn::bhttp;
using vyn::tcp;

using namespace std::chrono_literals;

struct Answer {
    bhttp::status status = bhttp::status::ok;
    std::optional<std::string> server;
    std::string body;
};

struct Seen {
    std::string method;
    std::string target;
    std::string launch;
};

// A loopback server that answers each request with the answer chosen for its
// position, one request per connection, and remembers what it was asked.
class CannedServer {
  public:
    explicit CannedServer(std::function<Answer(int)> answer) : answer_(std::move(answer)) {
        thread_ = std::thread([this] { run(); });
    }
    ~CannedServer() {
        stopping_ = true;
        // Wakes the blocking accept; the listener's queue takes the connection.
        tcp::socket wake(io_);
        boost::system::error_code ec;
        wake.connect(acceptor_.local_endpoint(), ec);
        thread_.join();
    }
    std::string baseURL() const {
        return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port());
    }
    std::vector<Seen> seen() const {
        const std::lock_guard<std::mutex> hold(lock_);
        return seen_;
    }

  private:
    void run() {
        for (int index = 0;; ++index) {
            tcp::socket socket(io_);
            boost::system::error_code ec;
            acceptor_.accept(socket, ec);
            if (ec || stopping_) return;
            beast::flat_buffer buffer;
            bhttp::request<bhttp::string_body> request;
            bhttp::read(socket, buffer, request, ec);
            if (ec) continue;
            {
                const std::lock_guard<std::mutex> hold(lock_);
                seen_.push_back({std::string(request.method_string()),
                                 std::string(request.target()),
                                 std::string(request["X-VYN-Launch"])});
            }
            const Answer answer = answer_(index);
            bhttp::response<bhttp::string_body> response(answer.status, 11);
            if (answer.server) response.set(bhttp::field::server, *answer.server);
            response.body() = answer.body;
            response.prepare_payload();
            response.keep_alive(false);
            bhttp::write(socket, response, ec);
            socket.shutdown(tcp::socket::shutdown_both, ec);
        }
    }

    asio::io_context io_;
    tcp::acceptor acceptor_{io_, tcp::endpoint(asio::ip::address_v4::loopback(), 0)};
    std::function<Answer(int)> answer_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex lock_;
    std::vector<Seen> seen_;
    std::thread thread_;
};

std::string refusedURL() {
    // internalPort's listener is closed again, so nothing listens there.
    return "http://127.0.0.1:" + std::to_string(vyn::internalPort());
}

// One readiness request, as the supervisor's wait sends them every 150 ms.
bool answersAsApplication(const std::string& baseURL) {
    asio::io_context io;
    auto answer = asio::co_spawn(io, vyn::answersAsApplication(baseURL), asio::use_future);
    io.run();
    return answer.get();
}

TEST(Readiness, OnlyTheExactProductWordInTheServerHeaderCounts) {
    struct Case {
        std::optional<std::string> server;
        bhttp::status status;
        bool ready;
    };
    const Case cases[] = {
        {"VYNInvoice/2", bhttp::status::internal_server_error, true},
        {"VYNInvoice", bhttp::status::not_found, true},
        {"VYNInvoic", bhttp::status::ok, false},
        {"vyninvoice/2", bhttp::status::ok, false},
        {"Python VYNInvoice/2", bhttp::status::ok, false},
        {std::nullopt, bhttp::status::ok, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server.value_or("(no Server header)"));
        CannedServer server([&](int) { return Answer{c.status, c.server, "{}"}; });
        EXPECT_EQ(answersAsApplication(server.baseURL()), c.ready);
        const std::vector<Seen> seen = server.seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen.front().method, "GET");
        EXPECT_EQ(seen.front().target, "/api/state");
        EXPECT_EQ(seen.front().launch, vyn::launchToken());
    }
}

TEST(Readiness, NothingListeningIsNotReady) {
    EXPECT_FALSE(answersAsApplication(refusedURL()));
}

TEST(IsOurServer, OnlyTheExactElevenBytesCountWhateverTheStatus) {
    struct Case {
        bhttp::status status;
        std::string body;
        bool ours;
    };
    const Case cases[] = {
        {bhttp::status::ok, "vyn-invoice", true},
        {bhttp::status::not_found, "vyn-invoice", true},
        {bhttp::status::ok, "vyn-invoice\n", false},
        {bhttp::status::ok, "vyn-invoic", false},
        {bhttp::status::ok, "vyn-invoice and a great deal more", false},
        {bhttp::status::ok, "VYN-INVOICE", false},
        {bhttp::status::ok, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        CannedServer server([&](int) { return Answer{c.status, std::nullopt, c.body}; });
        EXPECT_EQ(vyn::isOurServer(server.baseURL()), c.ours);
        ASSERT_EQ(server.seen().size(), 1u);
        EXPECT_EQ(server.seen().front().target, "/__ping");
    }
}

TEST(IsOurServer, NothingListeningIsNotUs) {
    EXPECT_FALSE(vyn::isOurServer(refusedURL()));
}

} // namespace
