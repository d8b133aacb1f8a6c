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
    ~ClientWatch() { stop(); }
    ClientWatch(const ClientWatch&) = delete;
    ClientWatch& operator=(const ClientWatch&) = delete;

    // From now until stop(), a client that closes or breaks its connection closes
    // `backend`, which ends whatever waits on it. Call only once the whole request
    // has been read from the client.
    void start(tcp::socket& backend);
    void stop();
    bool clientGone() const { return state_ && state_->gone; }

  private:
    struct State {
        tcp::socket* client = nullptr;
        tcp::socket* backend = nullptr;
        bool watching = false;
        bool waitPending = false;
        bool gone = false;
    };
    static void wait(const std::shared_ptr<State>& state);

    tcp::socket& client_;
    std::shared_ptr<State> state_;
};

} // namespace vyn::http
