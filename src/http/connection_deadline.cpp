#include "http/connection_deadline.hpp"

namespace vyn::http {

struct ConnectionDeadline::State {
    State(tcp::socket& s, Clock::duration p) : socket(&s), timer(s.get_executor()), pace(p) {}
    tcp::socket* socket; // null once the connection has ended
    asio::steady_timer timer;
    Clock::duration pace;
    Clock::time_point deadline = Clock::time_point::max();
    bool expired = false;
};

namespace {

// Limits this long or longer are taken as no limit, which also keeps the deadline
// arithmetic far from overflow.
constexpr auto kNoLimit = std::chrono::hours(24 * 365);

asio::awaitable<void> watchdog(std::shared_ptr<ConnectionDeadline::State> state) {
    using Clock = ConnectionDeadline::Clock;
    for (;;) {
        // Woken early only by a shorter deadline or by the connection's end.
        co_await state->timer.async_wait(asio::as_tuple(asio::use_awaitable));
        if (!state->socket) co_return;
        const auto now = Clock::now();
        if (state->deadline <= now) {
            state->expired = true;
            boost::system::error_code ignored;
            state->socket->close(ignored);
            co_return;
        }
        state->timer.expires_at(std::min(state->deadline, now + state->pace));
    }
}

} // namespace

ConnectionDeadline::ConnectionDeadline(tcp::socket& socket, Clock::duration pace)
    : state_(std::make_shared<State>(socket, std::min<Clock::duration>(pace, kNoLimit))) {
    state_->timer.expires_after(state_->pace);
    asio::co_spawn(socket.get_executor(), watchdog(state_), asio::detached);
}

ConnectionDeadline::~ConnectionDeadline() {
    state_->socket = nullptr;
    state_->timer.cancel();
}

void ConnectionDeadline::expireIn(Clock::duration limit) {
    if (limit <= Clock::duration::zero() || limit >= kNoLimit) {
        clear();
        return;
    }
    state_->deadline = Clock::now() + limit;
    // Moving the expiry wakes the watchdog, which then waits for the new one.
    if (state_->timer.expiry() > state_->deadline) state_->timer.expires_at(state_->deadline);
}

void ConnectionDeadline::clear() {
    state_->deadline = Clock::time_point::max();
}

bool ConnectionDeadline::expired() const {
    return state_->expired;
}

} // namespace vyn::http
