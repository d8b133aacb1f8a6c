#pragma once
// Notices a client that goes away while the proxy waits for, or relays, the
// back-end's answer, and closes the back-end connection so that the exchange ends
// there instead of running on for nobody.
#include "http/beast.hpp"

#include <memory>

namespace vyn::http {

class ClientWatch {
  public:
    explicit ClientWatch(tcp::socket& client) : client_(client) {}
    // A peek still pending ends later, with the next bytes from the client or the
    // connection's end, and does nothing then.
    ~ClientWatch() {
        if (state_) state_->watching = false;
    }
    ClientWatch(const ClientWatch&) = delete;
    ClientWatch& operator=(const ClientWatch&) = delete;

    // From now until stop(), a client that closes or breaks its connection closes
    // `backend`, which ends whatever waits on it. Call only once the whole request
    // has been read from the client.
    void start(tcp::socket& backend);
    // Ends the watch. Call only from the coroutine that reads and writes the client's
    // connection, while it has nothing pending there.
    void stop();
    bool clientGone() const { return state_ && state_->gone; }

  private:
    struct State {
        tcp::socket* client = nullptr;
        tcp::socket* backend = nullptr;
        bool watching = false;
        bool peekPending = false;
        unsigned peeks = 0; // which peek is the current one
        bool gone = false;
        char byte = 0;
    };
    static void peek(const std::shared_ptr<State>& state);

    tcp::socket& client_;
    std::shared_ptr<State> state_;
};

} // namespace vyn::http
