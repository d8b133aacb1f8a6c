/*
 * Builds a second network namespace with the ip command and makes HTTP connections whose sockets
 * belong to it. A DeviceNetwork takes a machine-wide lock, clears dead leftovers and lays the
 * link; a failure on the way ends up as text in whyNot_, not as an exception. DeviceConnection
 * opens its socket on a short-lived thread inside the namespace, then does its I/O from the
 * calling thread. Each network step is a coroutine run to its end on the connection's own
 * io_context, so callers see plain blocking calls that return an error code.
 */
#include "lan_device.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

extern char** environ;

namespace vyn::test {
namespace {

using namespace std::chrono_literals;

// removeLeftovers skips exactly these six characters to reach the process id, so the length here
// and the offset there change together.
constexpr const char* kNamespacePrefix = "vynlan";
// Tests that make the link take turns: two links with the same subnet on this side
// would each catch the other's answers.
constexpr const char* kLockPath = "/tmp/vyn-lan-device.lock";
constexpr auto kLockWait = 240s;

// Runs a command without a shell; its exit status, or -1 when it could not run.
int run(std::vector<std::string> args) {
    // These pointers lead into the strings of args, which is taken by value and so outlives the
    // spawn.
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
    // A missing program may show up here or as exit status 127 of the child; callers compare with
    // 0, so both count as failure.
    if (failed != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Namespaces left by a test process that died before it could remove them; removing
// a namespace takes its end of the veth pair, and so the pair, with it.
void removeLeftovers() {
    // With ec, a directory that does not exist gives an empty loop instead of an exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/var/run/netns", ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(kNamespacePrefix)) continue;
        // "vynlan4321" gives 4321. A name without digits gives 0 and is skipped, since kill with 0
        // would address this process's own group.
        const pid_t owner = static_cast<pid_t>(std::atoi(name.c_str() + 6));
        // Signal 0 only asks whether the process exists. ESRCH is required because EPERM also
        // fails but means a living process of another user.
        if (owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH) run({"ip", "netns", "del", name});
    }
}

// Returns the descriptor that holds the lock, or -1. flock has no timeout of its own, hence the
// polling. Closing the descriptor frees the lock, as does the death of the process, and O_CLOEXEC
// keeps the spawned ip commands from holding it too.
int takeLock() {
    const int fd = ::open(kLockPath, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::close(fd);
            return -1;
        }
        std::this_thread::sleep_for(100ms);
    }
    return fd;
}

} // namespace

DeviceNetwork::DeviceNetwork() {
    const std::string id = std::to_string(::getpid());
    name_ = kNamespacePrefix + id;
    // Linux allows 15 characters in an interface name; three letters leave room for any process
    // id.
    hostLink_ = "vlh" + id;
    const std::string deviceLink = "vld" + id;
    lock_ = takeLock();
    if (lock_ < 0) {
        whyNot_ = "another test kept the device network busy for too long";
        return;
    }
    // Runs under the lock and before the new pair exists, so that no dead test's link still claims
    // the subnet.
    removeLeftovers();
    if (run({"ip", "netns", "add", name_}) != 0) {
        whyNot_ = "network namespaces can't be made here (needs root and iproute2); "
                  "the tests with a device on the network are skipped";
        return;
    }
    // Set before the link steps, so the destructor also cleans up after a setup that stops
    // halfway.
    made_ = true;
    // The order matters: the device end moves into the namespace before it gets its address,
    // because an interface loses its addresses when it moves.
    const std::vector<std::vector<std::string>> steps = {
        {"ip", "link", "add", hostLink_, "type", "veth", "peer", "name", deviceLink},
        {"ip", "link", "set", deviceLink, "netns", name_},
        {"ip", "addr", "add", std::string(kLanHostAddress) + "/24", "dev", hostLink_},
        {"ip", "link", "set", hostLink_, "up"},
        {"ip", "-n", name_, "addr", "add", std::string(kLanDeviceAddress) + "/24", "dev",
         deviceLink},
        {"ip", "-n", name_, "link", "set", deviceLink, "up"},
    };
    for (const auto& step : steps) {
        if (run(step) != 0) {
            whyNot_ = "the veth pair could not be set up (" + step[1] + " " + step[2] + ")";
            return;
        }
    }
}

DeviceNetwork::~DeviceNetwork() {
    if (made_) {
        run({"ip", "netns", "del", name_});
        // Needed when setup stopped before the device end was moved: the pair then lies wholly on
        // this side and outlives the namespace.
        run({"ip", "link", "del", hostLink_}); // normally gone with the namespace
    }
    // Released last, so the next test waiting in takeLock starts only after this link is gone.
    if (lock_ >= 0) ::close(lock_);
}

// setns changes the namespace of the calling thread alone, so a throwaway thread joins and the
// test's own thread stays where it was. The join before returning lets `work` capture locals by
// reference. `work` must not throw, since an exception leaving a std::thread ends the process.
bool DeviceNetwork::runInside(const std::function<void()>& work) const {
    bool joined = false;
    std::thread inside([&] {
        const int fd = ::open(("/var/run/netns/" + name_).c_str(), O_RDONLY | O_CLOEXEC);
        joined = fd >= 0 && ::setns(fd, CLONE_NEWNET) == 0;
        if (fd >= 0) ::close(fd);
        if (joined) work();
    });
    inside.join();
    return joined;
}

// Kept on the heap so that the stream's tie to io survives a move of the DeviceConnection. io is
// declared first because it must outlive the stream.
struct DeviceConnection::State {
    asio::io_context io;
    beast::tcp_stream stream{io};
    beast::flat_buffer buffer;
    unsigned short port = 0;

    // Blocks until the coroutine is done, which is why steps may capture locals by reference. The
    // starting value timed_out remains if a step ends by an exception, which asio::detached drops.
    // restart is needed because the previous run left the context stopped.
    template <class Step> error_code runStep(Step step) {
        error_code result = asio::error::timed_out;
        io.restart();
        asio::co_spawn(
            io, [&]() -> asio::awaitable<void> { result = co_await step(); }, asio::detached);
        io.run();
        return result;
    }
};

DeviceConnection::DeviceConnection(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defaulted here, where State is complete, as unique_ptr needs the full type to delete it.
DeviceConnection::DeviceConnection(DeviceConnection&&) noexcept = default;
DeviceConnection& DeviceConnection::operator=(DeviceConnection&&) noexcept = default;
DeviceConnection::~DeviceConnection() = default;

std::optional<DeviceConnection> DeviceConnection::open(const DeviceNetwork& network,
                                                       unsigned short port) {
    auto state = std::make_unique<State>();
    state->port = port;
    // A socket belongs to the namespace of the thread that makes it.
    error_code openError;
    // async_connect below leaves an already open socket as it is, so the connection starts from
    // the device's side although this thread never joined the namespace.
    if (!network.runInside([&] { state->stream.socket().open(tcp::v4(), openError); }) || openError)
        return std::nullopt;
    const tcp::endpoint to(asio::ip::make_address(kLanHostAddress), port);
    const auto connected = state->runStep([&]() -> asio::awaitable<error_code> {
        state->stream.expires_after(kIoLimit);
        // as_tuple hands the error back as a value; a thrown one would be lost in runStep.
        auto [ec] = co_await state->stream.async_connect(to, asio::as_tuple(asio::use_awaitable));
        co_return ec;
    });
    if (connected) return std::nullopt;
    return DeviceConnection(std::move(state));
}

boost::system::result<Response> DeviceConnection::exchange(Request request) {
    request.prepare_payload();
    Response response;
    State& s = *state_;
    const auto ec = s.runStep([&]() -> asio::awaitable<error_code> {
        // One limit covers the write and the read together.
        s.stream.expires_after(kIoLimit);
        auto [writeError, written] =
            co_await bhttp::async_write(s.stream, request, asio::as_tuple(asio::use_awaitable));
        if (writeError) co_return writeError;
        auto [readError, read] = co_await bhttp::async_read(s.stream, s.buffer, response,
                                                            asio::as_tuple(asio::use_awaitable));
        co_return readError;
    });
    if (ec) return ec;
    return response;
}

// Body bytes that arrive with the header stay in the buffer or the socket. A later exchange would
// take them for the start of its answer, while awaitClose drops them.
boost::system::result<Response> DeviceConnection::startStream(Request request) {
    request.prepare_payload();
    ResponseParser parser;
    State& s = *state_;
    const auto ec = s.runStep([&]() -> asio::awaitable<error_code> {
        s.stream.expires_after(kIoLimit);
        auto [writeError, written] =
            co_await bhttp::async_write(s.stream, request, asio::as_tuple(asio::use_awaitable));
        if (writeError) co_return writeError;
        auto [readError, read] = co_await bhttp::async_read_header(
            s.stream, s.buffer, parser, asio::as_tuple(asio::use_awaitable));
        co_return readError;
    });
    if (ec) return ec;
    return parser.release();
}

// The limit is set once, before the loop, so it bounds the whole wait: with 5000 ms, a peer that
// keeps sending data still ends in a timeout after five seconds.
error_code DeviceConnection::awaitClose(std::chrono::milliseconds limit) {
    State& s = *state_;
    return s.runStep([&]() -> asio::awaitable<error_code> {
        s.stream.expires_after(limit);
        for (;;) {
            s.buffer.clear();
            auto [ec, n] = co_await s.stream.async_read_some(s.buffer.prepare(4096),
                                                             asio::as_tuple(asio::use_awaitable));
            // A reset counts as closed too, since a peer that closes with unread data sends one.
            // The empty error_code tests as false, so false means closed.
            if (ec == asio::error::eof || ec == asio::error::connection_reset)
                co_return error_code{};
            if (ec) co_return ec;
        }
    });
}

Request deviceRequest(bhttp::verb method, std::string target, unsigned short port,
                      std::string cookie) {
    Request request{method, std::move(target), 11};
    request.set(bhttp::field::host, std::string(kLanHostAddress) + ":" + std::to_string(port));
    if (!cookie.empty()) request.set(bhttp::field::cookie, cookie);
    return request;
}

boost::system::result<Response> deviceFetch(const DeviceNetwork& network, unsigned short port,
                                            Request request) {
    auto connection = DeviceConnection::open(network, port);
    // Any failure to open is reported this way, a timeout or a namespace that could not be joined
    // included.
    if (!connection) return asio::error::connection_refused;
    return connection->exchange(std::move(request));
}

// True for every failed open, so it says something about the port only when whyNot() is empty.
bool deviceRefused(const DeviceNetwork& network, unsigned short port) {
    return !DeviceConnection::open(network, port).has_value();
}

} // namespace vyn::test
