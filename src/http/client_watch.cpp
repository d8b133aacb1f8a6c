#include "http/client_watch.hpp"

#include <sys/socket.h>

#include <cerrno>

namespace vyn::http {
namespace {

enum class ClientState { quiet, sending, gone };

// Called when the client's side turned readable while no request is expected.
ClientState peekClient(tcp::socket& client) {
    char byte;
    const auto n = ::recv(client.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) return ClientState::sending;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return ClientState::quiet;
    return ClientState::gone;
}

} // namespace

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
    // A readiness wait costs one system call to arm and none to complete, which is
    // cheaper than a peeking read. It runs on the client socket's executor, the
    // connection's strand, like the proxy's own coroutine, so the two never touch
    // the state at once.
    state->client->async_wait(tcp::socket::wait_read, [state](boost::system::error_code ec) {
        state->waitPending = false;
        if (!state->watching || ec) return;
        switch (peekClient(*state->client)) {
        case ClientState::quiet:
            wait(state);
            return;
        case ClientState::sending:
            // The next request is already arriving; its bytes hide a later close,
            // so watching ends here.
            state->watching = false;
            return;
        case ClientState::gone:
            state->gone = true;
            state->watching = false;
            boost::system::error_code ignored;
            state->backend->close(ignored);
            return;
        }
    });
}

} // namespace vyn::http
