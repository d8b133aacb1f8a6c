// The start-up sequence. It runs on the thread that entered main(), which is the
// process's main thread for good: the native shell needs exactly that thread, and
// nothing here hands the sequence to another one.
#include "app/startup.hpp"

#include "app/front_gate.hpp"
#include "app/shell_calls.hpp"
#include "core/backend_supervisor.hpp"
#include "core/command_line.hpp"
#include "core/descriptor_limit.hpp"
#include "core/instance_lock.hpp"
#include "core/integer_scan.hpp"
#include "core/journal.hpp"
#include "core/messages.hpp"
#include "core/public_listener.hpp"
#include "core/supervisor.hpp"
#include "core/user_dir.hpp"
#include "core/version.hpp"
#include "http/failure_report.hpp"
#include "http/io_threads.hpp"
#include "http/server.hpp"
#include "shell/bridge.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string_view>
#include <thread>

namespace vyn {
namespace {

constexpr std::chrono::seconds kReadyLimit{40};
constexpr std::chrono::seconds kHeaderReadLimit{20};
constexpr std::chrono::milliseconds kHolderPause{150};
// The file whose lock makes the one running copy of a user folder.
constexpr const char* kInstanceLockFile = "instanta.lock";

std::string loopbackURL(std::int64_t port) {
    return "http://127.0.0.1:" + std::to_string(port);
}

// Stops the back-end for good on every way out once it may have been started.
struct BackendStopper {
    BackendStopper() = default;
    BackendStopper(const BackendStopper&) = delete;
    BackendStopper& operator=(const BackendStopper&) = delete;
    ~BackendStopper() { stopServerForGood(); }
};

// Hands over to the copy that runs at `baseURL`: its windows come to the front, or,
// headless, the person who started this one learns where it runs.
void handOverTo(const std::string& baseURL) {
    if (headlessMode()) {
        std::printf("VYN Invoice is already running at %s\n", baseURL.c_str());
        std::fflush(stdout);
        return;
    }
    vynActivateExisting();
}

// Takes the user folder's instance lock. When another process holds it, that one is
// the running copy even if it does not answer yet (its back-end may still be
// starting): this waits for it to answer and hands over to it. True when this
// process goes on as the running copy (it holds the lock, or no lock can be had
// here at all); false when it has handed over, or the holder never answered.
bool becomeTheRunningCopy(std::optional<InstanceLock>& lock) {
    const std::string path = userFile(kInstanceLockFile);
    // The holder's readiness wait, and the binding and requests around it.
    const auto deadline = std::chrono::steady_clock::now() + kReadyLimit + std::chrono::seconds(5);
    for (;;) {
        // A holder that has failed lets go before it reports, so this copy can try.
        if (InstanceLock::tryTake(path, lock) != InstanceLock::Attempt::heldElsewhere) return true;
        if (const auto port = lockHolderPort(path); port && isOurServer(loopbackURL(*port))) {
            handOverTo(loopbackURL(*port));
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kHolderPause);
    }
}

// Lets a waiting second start try on its own, then tells the user: before the shell's
// loop or headless, as it always does; inside the loop, and the application ends.
void failStart(std::optional<InstanceLock>& lock, const std::string& text, bool inShell = false) {
    if (lock) lock->release();
    if (inShell)
        showErrorAndQuit(text);
    else
        showError(text);
}

// The back-end's first start as the loop thread decides it, kept for the main thread.
class FirstStart {
  public:
    void set(BackendStart start) {
        const std::lock_guard hold(lock_);
        start_ = std::move(start);
    }
    BackendStart take() {
        const std::lock_guard hold(lock_);
        return std::move(start_);
    }

  private:
    std::mutex lock_;
    BackendStart start_;
};

// The start-up from the back-end's start on. One thread at a time touches it: the main
// thread; or, with the console shell (no display), the loop thread that hands the first
// start over while the main thread waits parked in runUI.
struct Starting {
    std::optional<InstanceLock>& lock;
    tcp::acceptor listener;
    http::IoThreads& io;
    std::string backendBaseURL;
    std::string publicBaseURL;
    std::string seeServerLog; // the alert when the back-end is not ready in time
    std::optional<http::Server> server;
    // Shared with the supervisor's callback, which may outlive this.
    std::shared_ptr<FirstStart> outcome = std::make_shared<FirstStart>();
    bool inShell = false; // the shell's loop runs
};

// What the back-end's first start comes to. Ready: the front gate serves the public
// listener (connections that came meanwhile wait in its queue) and the journal says so;
// true. Otherwise the failure is journalled, the back-end stopped and the user told; false.
bool finishStart(Starting& starting, const BackendStart& start) {
    if (start.error) {
        logLine("eroare pornire: " + *start.error);
        failStart(starting.lock, *start.error, starting.inShell);
        return false;
    }
    if (!start.ready) {
        stopServer();
        failStart(starting.lock, starting.seeServerLog, starting.inShell);
        return false;
    }
    starting.server.emplace(
        std::move(starting.listener), frontGate(starting.backendBaseURL),
        http::ServerOptions{.headerTimeout = kHeaderReadLimit, .loops = starting.io.executors()});
    starting.server->start();
    logLine("app started on " + starting.publicBaseURL);
    return true;
}

// On the main thread, inside the shell's loop (vynPerformOnMainThread), which runs only
// while runStartup waits in runUI: `context` is its Starting.
void finishStartInShell(void* context) {
    auto& starting = *static_cast<Starting*>(context);
    starting.inShell = true;
    if (finishStart(starting, starting.outcome->take())) vynStartupReady();
}

void runStartup(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--uninstall") return;
    if (const auto answer = commandLineAnswer(argc, argv)) {
        std::fputs(answer->c_str(), stdout);
        return;
    }
    raiseDescriptorLimit();
    // What the HTTP layer survives (a handler that threw, say) goes to the journal.
    http::setFailureSink(logLine);

    std::int64_t publicPort = publicPortFrom(std::getenv("VYN_PORT"));
    // A port that can't exist can't be served by a running copy either.
    if (publicPort > 0 && publicPort <= 65535 && isOurServer(loopbackURL(publicPort))) {
        handOverTo(loopbackURL(publicPort));
        return;
    }
    // The probe leaves a gap: a copy that has bound its port but does not answer yet.
    std::optional<InstanceLock> lock;
    if (!becomeTheRunningCopy(lock)) return;

    // One event loop per core, each on a thread of its own, up to a few: the
    // launcher serves one person's windows and phones, and each further loop only
    // adds its thread's memory.
    constexpr unsigned kMostLoops = 4;
    http::IoThreads io(std::clamp(std::thread::hardware_concurrency(), 1u, kMostLoops));
    std::optional<tcp::acceptor> listener = bindPublicListener(io.context(), publicPort);
    if (!listener) {
        failStart(lock, message("no_start", userFile("jurnal.txt")));
        return;
    }
    boost::system::error_code ec;
    publicPort = listener->local_endpoint(ec).port();
    if (lock) lock->notePort(static_cast<int>(publicPort));

    const int privatePort = internalPort();
    // Set once, from the loop, when a back-end that ended could not be brought back.
    // Headless, the main thread waits for it and reports; with windows, the shell
    // shows the alert on its own thread and quits.
    auto gaveUp = std::make_shared<std::promise<void>>();
    std::future<void> givenUp = gaveUp->get_future();
    Starting starting{.lock = lock,
                      .listener = std::move(*listener),
                      .io = io,
                      .backendBaseURL = loopbackURL(privatePort),
                      .publicBaseURL = loopbackURL(publicPort),
                      .seeServerLog = message("no_start", userFile("server.log")),
                      .server = {},
                      .outcome = std::make_shared<FirstStart>(),
                      .inShell = false};
    BackendSupervisor supervisor(
        io.context(), BackendSupervision{.privatePort = privatePort, .publicPort = publicPort},
        [gaveUp, seeServerLog = starting.seeServerLog] {
            gaveUp->set_value();
            if (!headlessMode()) vynFailAndQuit(kAppTitle, seeServerLog.c_str());
        });
    // From here the back-end is ours to stop, whichever way this function is left; and
    // on macOS the shell ends the process inside its Quit, after vynWillQuit, so that is
    // where the loops stop: no thread of theirs runs while the process ends.
    const BackendStopper stopper;
    const QuitWork stopServing([&io] { io.stop(); });

    if (!headlessMode()) {
        // The shell's loop runs while the back-end starts; what its first start comes to
        // is handled inside that loop, on this thread.
        supervisor.start([outcome = starting.outcome, context = &starting](BackendStart start) {
            outcome->set(std::move(start));
            vynPerformOnMainThread(&finishStartInShell, context);
        });
        runUI(starting.publicBaseURL + "/");
        return;
    }
    if (!finishStart(starting, supervisor.startAndAwaitReady())) return;
    std::printf("VYN Invoice is running at %s\n", starting.publicBaseURL.c_str());
    std::fflush(stdout);
    givenUp.wait(); // runs until it is ended from outside, or the back-end is lost
    stopServerForGood();
    failStart(lock, starting.seeServerLog);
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
