#pragma once
// A streaming single-target reverse proxy: bodies flow piece by piece in both
// directions, answers are flushed as they arrive, hop-by-hop headers are removed,
// WebSocket upgrades are tunnelled, and a small pool keeps back-end connections.
#include "http/exchange.hpp"

#include <functional>
#include <memory>

namespace vyn::http {

// Rewrites the outgoing copy of a request's header. It runs after hop-by-hop
// headers have been removed, so what it sets cannot be stripped by the client.
using Director = std::function<void(bhttp::request_header<>& outgoing, const Exchange& incoming)>;

class ReverseProxy {
  public:
    ReverseProxy(tcp::endpoint target, Director director);
    ~ReverseProxy();
    // Forwards the exchange and relays the answer; 502 with an empty body when the
    // target refuses or breaks the exchange before an answer has begun.
    asio::awaitable<void> serve(Exchange& ex) const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace vyn::http
