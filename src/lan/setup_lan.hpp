#pragma once
#include "http/exchange.hpp"
#include "http/route_table.hpp"

namespace vyn {
// Registers /__lan on the launcher routes, loads the phone-access settings and
// starts the LAN listener (serving `router` behind the pairing gate) when phone
// access is on. Called once, while the front gate is built.
void setupLAN(http::RouteTable& routes, http::Handler router);
} // namespace vyn
