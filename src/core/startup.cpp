// The start-up sequence. It runs on the thread that entered main(), which is the
// process's main thread for good: the native shell needs exactly that thread, and
// nothing here hands the sequence to another one.
#include "core/startup.hpp"

#include "core/bridge.h"
#include "core/command_line.hpp"
#include "core/integer_scan.hpp"
#include "core/journal.hpp"
#include "core/messages.hpp"
#include "core/public_listener.hpp"
#include "core/shell_calls.hpp"
#include "core/supervisor.hpp"
#include "core/user_dir.hpp"
#include "gate/gate.hpp"
#include "http/io_threads.hpp"
#include "http/server.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace vyn {
namespace {

constexpr std::chrono::seconds kReadyLimit{40};
constexpr std::chrono::seconds kHeaderReadLimit{20};

std::string loopbackURL(std::int64_t port) {
    return "http://127.0.0.1:" + std::to_string(port);
}

// Stops the back-end on every way out once it has been started.
struct BackendStopper {
    BackendStopper() = default;
    BackendStopper(const BackendStopper&) = delete;
    BackendStopper& operator=(const BackendStopper&) = delete;
    ~BackendStopper() { stopServer(); }
};

[[noreturn]] void runHeadless(const std::string& baseURL) {
    std::printf("VYN Invoice is running at %s\n", baseURL.c_str());
    std::fflush(stdout);
    for (;;) {
        ::pause(); // runs until it is ended from outside
    }
}

void runStartup(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--uninstall") return;
    if (const auto answer = commandLineAnswer(argc, argv)) {
        std::fputs(answer->c_str(), stdout);
        return;
    }

    std::int64_t publicPort = publicPortFrom(std::getenv("VYN_PORT"));
    // A port that can't exist can't be served by a running copy either.
    if (publicPort > 0 && publicPort <= 65535 && isOurServer(loopbackURL(publicPort))) {
        vynActivateExisting();
        return;
    }

    // One event loop per core, each on a thread of its own, up to a few: the
    // launcher serves one person's windows and phones, and each further loop only
    // adds its thread's memory.
    constexpr unsigned kMostLoops = 4;
    http::IoThreads io(std::clamp(std::thread::hardware_concurrency(), 1u, kMostLoops));
    std::optional<tcp::acceptor> listener = bindPublicListener(io.context(), publicPort);
    if (!listener) {
        showError(message("no_start", userFile("jurnal.txt")));
        return;
    }
    boost::system::error_code ec;
    publicPort = listener->local_endpoint(ec).port();

    const int privatePort = internalPort();
    const std::string backendBaseURL = loopbackURL(privatePort);
    if (const auto error = startServer(privatePort, publicPort)) {
        logLine("eroare pornire: " + *error);
        showError(*error);
        return;
    }
    // From here the back-end is ours to stop, whichever way this function is left.
    const BackendStopper stopper;
    if (!appReady(backendBaseURL, kReadyLimit, waitWhileStarting)) {
        stopServer();
        showError(message("no_start", userFile("server.log")));
        return;
    }

    http::Server server(
        std::move(*listener), gate(backendBaseURL),
        http::ServerOptions{.headerTimeout = kHeaderReadLimit, .loops = io.executors()});
    server.start();
    const std::string publicBaseURL = loopbackURL(publicPort);
    logLine("app started on " + publicBaseURL);

    if (headlessMode()) runHeadless(publicBaseURL);
    runUI(publicBaseURL + "/");
}

} // namespace

int launcherMain(int argc, char** argv) {
    try {
        runStartup(argc, argv);
    } catch (...) {
        // Unwinding has already stopped the back-end; the process still ends cleanly.
    }
    return 0;
}

} // namespace vyn
