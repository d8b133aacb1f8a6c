#include "http/server.hpp"

#include "base/close_on_exec.hpp"
#include "http/connection.hpp"
#include "http/failure_report.hpp"
#include "http/loop_threads.hpp"

#include <atomic>
#include <future>

namespace vyn::http {
namespace {

constexpr std::chrono::milliseconds kAcceptPause{50};

} // namespace

struct Server::State {
    State(tcp::acceptor a, std::shared_ptr<const ConnectionSettings> s)
        : acceptor(std::move(a)), pause(acceptor.get_executor()), settings(std::move(s)) {
        boost::system::error_code ec;
        local = acceptor.local_endpoint(ec);
        auto executors = settings->options.loops;
        if (executors.empty()) executors.push_back(acceptor.get_executor());
        for (auto& executor : executors) {
            const bool oneThread = runsOnOneThread(asio::query(executor, asio::execution::context));
            loops.push_back({std::move(executor), !oneThread});
        }
    }

    struct Loop {
        asio::any_io_executor executor;
        bool strandPerConnection;
    };

    // The acceptor and the timer belong to the accept loop's executor, and close()
    // has its work done there. The flag is what close() can say at once from any
    // thread: a connection accepted after it is not served.
    tcp::acceptor acceptor;
    asio::steady_timer pause;
    std::atomic<bool> closing = false;
    tcp::endpoint local;
    std::vector<Loop> loops;
    std::size_t nextLoop = 0;
    std::shared_ptr<const ConnectionSettings> settings;

    // The accepted socket belongs to the next loop in turn. On a loop with several
    // threads each connection gets a strand of its own, so its coroutine and the
    // completions it waits for never run at once.
    asio::any_io_executor nextExecutor() {
        const auto& loop = loops[nextLoop];
        nextLoop = (nextLoop + 1) % loops.size();
        if (loop.strandPerConnection) return asio::make_strand(loop.executor);
        return loop.executor;
    }

    void serve(tcp::socket socket) {
        auto executor = socket.get_executor();
        std::shared_ptr<ConnectionRecord> record;
        if (const auto& connections = settings->options.connections) {
            boost::system::error_code ec;
            const auto peer = socket.remote_endpoint(ec);
            if (!ec) record = connections->admit(executor, peer.address());
            if (!record) { // a peer over its bound, or one already gone
                socket.close(ec);
                return;
            }
        }
        asio::co_spawn(executor, serveConnection(std::move(socket), settings, std::move(record)),
                       ReportFailure{"a connection"});
    }

    static asio::awaitable<void> acceptLoop(std::shared_ptr<State> self) {
        while (!self->closing) {
            auto [ec, socket] = co_await self->acceptor.async_accept(
                self->nextExecutor(), asio::as_tuple(asio::use_awaitable));
            if (self->closing) break;
            if (!ec) {
                base::closeOnExec(socket.native_handle());
                self->serve(std::move(socket));
                continue;
            }
            // After a failed accept (for example, out of file descriptors) the loop
            // pauses instead of spinning.
            self->pause.expires_after(kAcceptPause);
            co_await self->pause.async_wait(asio::as_tuple(asio::use_awaitable));
        }
    }

    // Runs the closing on the accept loop's executor: at once when called there,
    // otherwise once that loop gets to it, which `wait` waits for.
    static void close(const std::shared_ptr<State>& self, bool wait) {
        self->closing = true;
        std::promise<void> closed;
        auto done = closed.get_future();
        asio::dispatch(self->acceptor.get_executor(), [self, closed = std::move(closed)]() mutable {
            boost::system::error_code ec;
            self->acceptor.close(ec);
            self->pause.cancel();
            closed.set_value();
        });
        if (wait) done.wait();
    }
};

Server::Server(tcp::acceptor acceptor, Handler handler, ServerOptions options)
    : state_(std::make_shared<State>(std::move(acceptor),
                                     std::make_shared<const ConnectionSettings>(
                                         ConnectionSettings{std::move(handler), options}))) {}

Server::~Server() {
    // Not waited for: the loops may already have stopped.
    State::close(state_, false);
}

void Server::start() {
    asio::co_spawn(state_->acceptor.get_executor(), State::acceptLoop(state_),
                   ReportFailure{"the accept loop"});
}

void Server::close() {
    State::close(state_, true);
}

tcp::endpoint Server::localEndpoint() const {
    return state_->local;
}

} // namespace vyn::http
