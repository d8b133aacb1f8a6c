#include "http/client_watch.hpp"

#include "http/drained_read.hpp"

namespace vyn::http {

void ClientWatch::start(tcp::socket& backend) {
    if (!state_) {
        state_ = std::make_shared<State>();
        state_->client = &client_;
    }
    state_->backend = &backend;
    state_->watching = true;
    if (!state_->peekPending) peek(state_);
}

void ClientWatch::stop() {
    if (!state_ || !state_->watching) return;
    state_->watching = false;
    // Given up now, the peek never reaches the kernel; left pending, it would cost a
    // system call when the next request arrives. Nothing else is pending on the
    // client's socket while the proxy's own coroutine runs, and a peek takes no
    // bytes, so taking it back or cancelling it loses none even if it has already
    // completed. Taken back, it leaves the loop nothing to run for it.
    if (state_->peekPending) {
        if (withdrawLoneRead(client_)) {
            state_->peekPending = false;
            return;
        }
        boost::system::error_code ignored;
        client_.cancel(ignored);
    }
}

void ClientWatch::peek(const std::shared_ptr<State>& state) {
    state->peekPending = true;
    // A peeking read rather than a readiness wait: Asio re-arms the descriptor for a
    // wait (a system call each time), while a read right after one that drained the
    // socket goes straight to the event loop's queue (a close that came with the
    // request itself goes unseen then; see DrainingReader). It runs on the client socket's
    // executor, the connection's, like the proxy's own coroutine, so the two never
    // touch the state at once.
    state->client->async_receive(asio::buffer(&state->byte, 1), tcp::socket::message_peek,
                                 [state](boost::system::error_code ec, std::size_t) {
                                     state->peekPending = false;
                                     if (!state->watching || ec == asio::error::operation_aborted)
                                         return;
                                     // The next request is already arriving, and its bytes would
                                     // hide a later close, so watching ends there; anything else
                                     // means the client is gone.
                                     state->watching = false;
                                     if (!ec) return;
                                     state->gone = true;
                                     boost::system::error_code ignored;
                                     state->backend->close(ignored);
                                 });
}

} // namespace vyn::http
