#include "http/client_watch.hpp"

namespace vyn::http {

void ClientWatch::start(tcp::socket& backend) {
    if (!state_) {
        state_ = std::make_shared<State>();
        state_->client = &client_;
    }
    state_->backend = &backend;
    state_->watching = true;
    if (!state_->waitPending) wait(state_);
}

void ClientWatch::stop() {
    // A wait still pending ends later, with the next bytes from the client, and
    // does nothing then.
    if (state_) state_->watching = false;
}

void ClientWatch::wait(const std::shared_ptr<State>& state) {
    state->waitPending = true;
    // A peek rather than a readiness wait: right after a read of the request it
    // waits for the socket's next event without a system call of its own. It runs
    // on the client socket's executor, the connection's strand, like the proxy's
    // coroutine, so the two never touch the state at once.
    state->client->async_receive(
        asio::buffer(&state->peeked, 1), tcp::socket::message_peek,
        [state](boost::system::error_code ec, std::size_t) {
            state->waitPending = false;
            if (!state->watching || ec == asio::error::operation_aborted) return;
            state->watching = false;
            if (!ec) return; // the next request is arriving; its bytes would hide a close
            state->gone = true;
            boost::system::error_code ignored;
            state->backend->close(ignored);
        });
}

} // namespace vyn::http
