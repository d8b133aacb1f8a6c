#include "http/header_deadline.hpp"

namespace vyn::http {
namespace {

// Limits this long or longer are taken as no limit, which also keeps the deadline
// arithmetic far from overflow.
constexpr auto kNoLimit = std::chrono::hours(24 * 365);

} // namespace

HeaderDeadline::HeaderDeadline(tcp::socket& socket, Clock::duration limit) {
    if (limit > Clock::duration::zero() && limit < kNoLimit)
        state_ = std::make_shared<State>(socket, limit);
}

HeaderDeadline::~HeaderDeadline() {
    if (!state_) return;
    state_->stopped = true;
    if (state_->armed) state_->timer.cancel();
}

void HeaderDeadline::awaitHeader() {
    if (!state_) return;
    state_->deadline = Clock::now() + state_->limit;
    state_->awaiting = true;
    if (!state_->armed) arm(state_);
}

void HeaderDeadline::headerRead() {
    if (state_) state_->awaiting = false;
}

void HeaderDeadline::arm(const std::shared_ptr<State>& state) {
    state->armed = true;
    // While no header is awaited the timer only keeps its pace; the deadline is
    // never further away than one limit, so it never fires late.
    state->timer.expires_at(state->awaiting ? state->deadline : Clock::now() + state->limit);
    state->timer.async_wait([state](boost::system::error_code ec) {
        state->armed = false;
        if (ec || state->stopped) return;
        if (state->awaiting && Clock::now() >= state->deadline) {
            state->expired = true;
            boost::system::error_code ignored;
            state->socket.close(ignored);
            return;
        }
        arm(state);
    });
}

} // namespace vyn::http
