#pragma once
// Start and stop of the LAN listener, which serves the gate router behind the
// pairing gate on all interfaces.
#include "http/beast.hpp"

#include <boost/system/result.hpp>

#include <cstdint>

namespace vyn {

// Starts the LAN listener when phone access is enabled and none runs; otherwise
// does nothing. Takes the LAN lock for its whole run. Blocking (a journal line).
void startLAN();

// Closes the LAN listener if one runs. Connections already accepted are served on.
// Takes the LAN lock for its whole run.
void stopLAN();

// A listener on 0.0.0.0 and `port`; a port outside 0..65535 fails like a refused bind.
boost::system::result<tcp::acceptor> listenOnAllInterfaces(asio::io_context& io, std::int64_t port);

} // namespace vyn
