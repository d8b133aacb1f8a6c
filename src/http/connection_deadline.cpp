#include "http/connection_deadline.hpp"

namespace vyn::http {
namespace {

// Limits this long or longer are taken as no limit, which also keeps the deadline
// arithmetic far from overflow.
constexpr auto kNoLimit = std::chrono::hours(24 * 365);

} // namespace

ConnectionDeadline::ConnectionDeadline(tcp::socket& socket)
    : state_(std::make_shared<State>(socket)) {}

ConnectionDeadline::~ConnectionDeadline() {
    state_->stopped = true;
    if (state_->armed) state_->timer.cancel();
}

void ConnectionDeadline::expireIn(Clock::duration limit) {
    if (limit <= Clock::duration::zero() || limit >= kNoLimit) {
        clear();
        return;
    }
    state_->deadline = Clock::now() + limit;
    state_->pace = limit;
    state_->awaiting = true;
    // A timer already due by then is left alone; it sees the new deadline when it fires.
    if (!state_->armed || state_->timer.expiry() > state_->deadline) arm(state_, state_->deadline);
}

void ConnectionDeadline::clear() {
    state_->awaiting = false;
}

void ConnectionDeadline::arm(const std::shared_ptr<State>& state, Clock::time_point at) {
    state->armed = true;
    const unsigned wait = ++state->wait;
    // Moving the expiry cancels a wait already under way, which then ends quietly.
    state->timer.expires_at(at);
    state->timer.async_wait([state, wait](boost::system::error_code ec) {
        if (wait != state->wait) return;
        state->armed = false;
        if (ec || state->stopped) return;
        if (state->awaiting && Clock::now() >= state->deadline) {
            state->expired = true;
            boost::system::error_code ignored;
            state->socket.close(ignored);
            return;
        }
        // While no deadline is set the timer only keeps its pace; a deadline is never
        // further away than one limit, so it never fires late.
        arm(state, state->awaiting ? state->deadline : Clock::now() + state->pace);
    });
}

} // namespace vyn::http
