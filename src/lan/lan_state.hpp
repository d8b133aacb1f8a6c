#pragma once
// The LAN state: one per process, every member guarded by the LAN lock.
#include "http/exchange.hpp"
#include "http/open_connections.hpp"
#include "http/server.hpp"
#include "lan/lan_config.hpp"

#include <memory>
#include <mutex>
#include <string>

namespace vyn {

struct LanState {
    // Not reentrant: startLAN, stopLAN and lanStatus take it themselves and are
    // never called with it held. It is never held across a suspension point.
    std::mutex lock;
    LanConfig settings;                                 // Enabled false, Token empty until loaded
    std::shared_ptr<http::Server> listener;             // the LAN listener while it runs
    std::shared_ptr<http::OpenConnections> connections; // the connections it accepted
    int port = 0;                                       // its port; 0 when none runs
    http::Handler inner;                                // the gate router, stored by setupLAN
    std::string lastError;                              // of the last failed start
    std::string saveError; // of the last failed save; empty once one works
};

LanState& lanState();

// The user folder joined with "retea.json".
std::string lanPath();

// The caller holds the LAN lock. Reads retea.json into the settings, then makes a
// fresh token when there is none (without writing it back).
void loadLanConfig();

// The caller holds the LAN lock. Writes the settings to retea.json. The settings in
// memory stay in force whatever happens; a failure is kept as the save error, which
// the status shows, and journalled.
void saveLanConfig();

} // namespace vyn
