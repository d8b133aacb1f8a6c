#pragma once
#include "http/exchange.hpp"
#include "http/open_connections.hpp"

#include <memory>

namespace vyn {
// The pairing gate: the handler of the LAN listener. It passes this computer's own
// callers and paired devices to `inner` (the gate router) and answers the rest itself.
// Each connection of `connections` that a request was paired on is labelled with
// the pairing token, so that replacing the token can cut it off.
http::Handler lanGate(http::Handler inner,
                      std::shared_ptr<http::OpenConnections> connections = nullptr);
} // namespace vyn
