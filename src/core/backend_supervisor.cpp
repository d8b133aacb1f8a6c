#include "core/backend_supervisor.hpp"

#include "core/child_exit.hpp"
#include "core/journal.hpp"
#include "core/supervisor.hpp"

#include <unistd.h>

#include <deque>
#include <future>

namespace vyn {
namespace {

using Clock = std::chrono::steady_clock;
using Strand = asio::strand<asio::io_context::executor_type>;

// One back-end process, from its start to its end. Touched only on the strand.
struct Child {
    Child(const Strand& strand, pid_t p) : pid(p), exitWatch(strand) {}
    pid_t pid;
    asio::posix::stream_descriptor exitWatch; // readable once the process has ended
    bool ready = false;                       // answered as the application
    bool readinessOver = false;               // the readiness wait has ended, ready or not
    bool ended = false;                       // ended by itself
    bool stopped = false;                     // ended because stopServer killed it
};

} // namespace

struct SupervisorState {
    SupervisorState(asio::io_context& loop, BackendSupervision s, std::function<void()> g)
        : strand(asio::make_strand(loop)), settings(std::move(s)), giveUp(std::move(g)),
          wakeup(strand) {}

    Strand strand;
    BackendSupervision settings;
    std::function<void()> giveUp;
    // Cancelled whenever the current child's state changes; the supervising coroutine
    // waits on it. Both run on the strand, so no change can slip in between its test
    // of the state and its wait.
    asio::steady_timer wakeup;
    std::shared_ptr<Child> child;
    std::deque<Clock::time_point> restarts;

    std::string baseURL() const {
        return "http://127.0.0.1:" + std::to_string(settings.privatePort);
    }
    void changed() { wakeup.cancel(); }
    asio::awaitable<void> nextChange() {
        wakeup.expires_at(Clock::time_point::max());
        co_await wakeup.async_wait(asio::as_tuple(asio::use_awaitable));
    }
    bool restartAllowed();
};

namespace {

using State = SupervisorState;

void childEnded(const std::shared_ptr<State>& state, const std::shared_ptr<Child>& child) {
    boost::system::error_code ignored;
    child->exitWatch.close(ignored);
    if (!forgetEndedServer(child->pid)) {
        // Killed by stopServer, which also collects it: not ours to report or restart.
        child->stopped = true;
    } else {
        int status = 0;
        const bool collected = collectExitStatus(child->pid, status);
        logLine("server exited: " + (collected ? describeExit(status) : "status unknown"));
        child->ended = true;
    }
    state->changed();
}

void watchExit(const std::shared_ptr<State>& state, const std::shared_ptr<Child>& child) {
    int fd = -1;
    if (const std::error_code error = childExitDescriptor(child->pid, fd)) {
        if (error == std::errc::no_such_process) {
            childEnded(state, child);
            return;
        }
        // Without a watch the back-end runs unsupervised, as it would have anyway.
        logLine("server not watched: " + error.message());
        return;
    }
    boost::system::error_code assigned;
    child->exitWatch.assign(fd, assigned);
    if (assigned) {
        ::close(fd);
        logLine("server not watched: " + assigned.message());
        return;
    }
    child->exitWatch.async_wait(asio::posix::descriptor_base::wait_read,
                                [state, child](boost::system::error_code ec) {
                                    if (!ec) childEnded(state, child);
                                });
}

asio::awaitable<void> pollReadiness(std::shared_ptr<State> state, std::shared_ptr<Child> child) {
    const auto deadline = Clock::now() + state->settings.readyLimit;
    asio::steady_timer pause(state->strand);
    // The deadline is tested before each request, so the last may end up to one
    // request's time limit after it.
    while (!child->ended && !child->stopped && Clock::now() < deadline) {
        if (co_await answersAsApplication(state->baseURL())) {
            child->ready = true;
            break;
        }
        pause.expires_after(kReadyPause);
        co_await pause.async_wait(asio::as_tuple(asio::use_awaitable));
    }
    child->readinessOver = true;
    state->changed();
}

// Starts a back-end and waits until it answers, ends, or its time is up.
asio::awaitable<BackendStart> launch(std::shared_ptr<State> state) {
    BackendStart result;
    result.error = startServer(state->settings.privatePort, state->settings.publicPort);
    if (result.error) co_return result;
    const auto pid = runningServerPid();
    if (!pid) co_return result; // stopped the moment it started
    auto child = std::make_shared<Child>(state->strand, *pid);
    state->child = child;
    watchExit(state, child);
    asio::co_spawn(state->strand, pollReadiness(state, child), asio::detached);
    while (!child->readinessOver && !child->ended && !child->stopped)
        co_await state->nextChange();
    result.ready = child->ready && !child->ended && !child->stopped;
    co_return result;
}

void stopAndGiveUp(const std::shared_ptr<State>& state) {
    stopServer();
    if (state->giveUp) state->giveUp();
}

asio::awaitable<void> supervise(std::shared_ptr<State> state,
                                std::function<void(BackendStart)> firstStart) {
    const BackendStart start = co_await launch(state);
    firstStart(start);
    if (!start.ready) co_return; // the start-up sequence reports it
    for (;;) {
        const auto child = state->child;
        while (!child->ended && !child->stopped)
            co_await state->nextChange();
        if (child->stopped) co_return; // the stop at quit
        if (!state->restartAllowed()) {
            stopAndGiveUp(state);
            co_return;
        }
        // Same port, same environment and launch token: open windows keep working
        // once they reload.
        const BackendStart again = co_await launch(state);
        if (!again.ready) {
            if (serverStoppedForGood()) co_return; // the launcher is quitting
            if (again.error) logLine("eroare pornire: " + *again.error);
            stopAndGiveUp(state);
            co_return;
        }
    }
}

} // namespace

bool SupervisorState::restartAllowed() {
    const auto now = Clock::now();
    while (!restarts.empty() && now - restarts.front() >= settings.restartWindow)
        restarts.pop_front();
    if (static_cast<int>(restarts.size()) >= settings.restartsPerWindow) return false;
    restarts.push_back(now);
    return true;
}

BackendSupervisor::BackendSupervisor(asio::io_context& loop, BackendSupervision settings,
                                     std::function<void()> giveUp)
    : state_(std::make_shared<SupervisorState>(loop, std::move(settings), std::move(giveUp))) {}

void BackendSupervisor::start(std::function<void(BackendStart)> firstStart) {
    asio::co_spawn(state_->strand, supervise(state_, std::move(firstStart)), asio::detached);
}

BackendStart BackendSupervisor::startAndAwaitReady() {
    auto first = std::make_shared<std::promise<BackendStart>>();
    auto outcome = first->get_future();
    start([first](BackendStart start) { first->set_value(std::move(start)); });
    return outcome.get();
}

} // namespace vyn
