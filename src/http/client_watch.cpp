#include "http/client_watch.hpp"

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
    // Nothing else is pending on the client's socket while the proxy's own coroutine
    // runs, and a peek takes no bytes, so cancelling it loses none even if it has
    // already completed; it then ends quietly.
    // A later start() peeks afresh, and this peek's end, whenever it comes, is
    // known for a stale one.
    if (state_->peekPending) {
        state_->peekPending = false;
        ++state_->peeks;
        boost::system::error_code ignored;
        client_.cancel(ignored);
    }
}

void ClientWatch::peek(const std::shared_ptr<State>& state) {
    state->peekPending = true;
    const unsigned peek = ++state->peeks;
    // A peek rather than a read: bytes of the next request stay in the socket for the
    // connection's own read, and the end of the client's input is seen at once, even
    // when it came with the request. It runs on the client socket's executor, the
    // connection's, like the proxy's own coroutine, so the two never touch the state
    // at once.
    state->client->async_receive(asio::buffer(&state->byte, 1), tcp::socket::message_peek,
                                 [state, peek](boost::system::error_code ec, std::size_t) {
                                     if (peek != state->peeks) return;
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
