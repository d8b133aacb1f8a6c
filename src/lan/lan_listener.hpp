#pragma once
// Start and stop of the LAN listener, which serves the gate router behind the
// pairing gate on all interfaces.
#include "http/beast.hpp"

#include <boost/system/result.hpp>

#include <cstdint>
#include <string>

namespace vyn {

// Starts the LAN listener when phone access is enabled and none runs; otherwise
// does nothing. Takes the LAN lock for its whole run. Blocking (a journal line).
void startLAN();

// Closes the LAN listener if one runs, and every connection it accepted within a
// second: an exchange under way may finish in that time, an event stream or a
// tunnel may not. Takes the LAN lock for its whole run.
void stopLAN();

// Closes, as stopLAN does, every LAN connection whose requests were let through by
// the pairing `token`, which has just been replaced. Takes the LAN lock.
void cutOffPairedWith(const std::string& token);

// A listener on 0.0.0.0 and `port`; a port outside 0..65535 fails like a refused bind.
boost::system::result<tcp::acceptor> listenOnAllInterfaces(asio::io_context& io, std::int64_t port);

} // namespace vyn
