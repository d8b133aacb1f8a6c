#include "http/server.hpp"

#include "http/connection.hpp"
#include "http/loop_threads.hpp"

#include <mutex>

namespace vyn::http {
namespace {

// After a failed accept (for example, out of file descriptors) the loop pauses
// instead of spinning.
constexpr std::chrono::milliseconds kAcceptPause{50};

} // namespace

struct Server::State : std::enable_shared_from_this<State> {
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

    // The listener is closed from whatever thread calls close(), while the accept
    // loop runs on the event loop; the lock covers only starting an accept and
    // closing, never a wait.
    std::mutex mutex;
    tcp::acceptor acceptor;
    asio::steady_timer pause;
    bool closed = false;
    tcp::endpoint local;
    std::vector<Loop> loops;
    std::size_t nextLoop = 0;
    std::shared_ptr<const ConnectionSettings> settings;

    void acceptNext() {
        const std::lock_guard lock(mutex);
        if (closed) return;
        // The accepted socket belongs to the next loop in turn. On a loop with several
        // threads each connection gets a strand of its own, so its coroutine and the
        // completions it waits for never run at once.
        const auto& loop = loops[nextLoop];
        nextLoop = (nextLoop + 1) % loops.size();
        const auto executor = loop.strandPerConnection
                                  ? asio::any_io_executor(asio::make_strand(loop.executor))
                                  : loop.executor;
        acceptor.async_accept(executor, [self = shared_from_this()](boost::system::error_code ec,
                                                                    tcp::socket socket) {
            self->accepted(ec, std::move(socket));
        });
    }

    void accepted(boost::system::error_code ec, tcp::socket socket) {
        if (!ec) {
            auto executor = socket.get_executor();
            std::shared_ptr<ConnectionRecord> record;
            if (const auto& connections = settings->options.connections) {
                const auto peer = socket.remote_endpoint(ec);
                if (!ec) record = connections->admit(executor, peer.address());
                if (!record) { // a peer over its bound, or one already gone
                    socket.close(ec);
                    acceptNext();
                    return;
                }
            }
            asio::co_spawn(executor,
                           serveConnection(std::move(socket), settings, std::move(record)),
                           asio::detached);
            acceptNext();
            return;
        }
        const std::lock_guard lock(mutex);
        if (closed) return;
        pause.expires_after(kAcceptPause);
        pause.async_wait(
            [self = shared_from_this()](boost::system::error_code) { self->acceptNext(); });
    }

    void close() {
        const std::lock_guard lock(mutex);
        closed = true;
        boost::system::error_code ec;
        acceptor.close(ec);
        pause.cancel();
    }
};

Server::Server(tcp::acceptor acceptor, Handler handler, ServerOptions options)
    : state_(std::make_shared<State>(std::move(acceptor),
                                     std::make_shared<const ConnectionSettings>(
                                         ConnectionSettings{std::move(handler), options}))) {}

Server::~Server() {
    state_->close();
}

void Server::start() {
    state_->acceptNext();
}

void Server::close() {
    state_->close();
}

tcp::endpoint Server::localEndpoint() const {
    return state_->local;
}

} // namespace vyn::http
