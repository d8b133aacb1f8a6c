#pragma once
#include "http/exchange.hpp"

namespace vyn {
// The pairing gate: the handler of the LAN listener. It passes this computer's own
// callers and paired devices to `inner` (the gate router) and answers the rest itself.
http::Handler lanGate(http::Handler inner);
} // namespace vyn
