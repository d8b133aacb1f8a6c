#pragma once
// The control API on /__lan: the status for this computer's callers, and the
// changes the application's phone-access settings screen makes.
#include "http/exchange.hpp"

#include <optional>
#include <string_view>

namespace vyn {

struct ControlRequest {
    std::optional<bool> enabled; // absent or null: unchanged
    bool regenerate = false;
};

// The first JSON value of `body`; members applied one by one (names matched
// without regard to case, a member of the wrong type skipped). When the value does
// not end within `body` or is malformed, nothing is applied.
ControlRequest decodeControlRequest(std::string_view body);

// Applies a change under the LAN lock, saves retea.json, then starts or stops the
// listener by the resulting flag. Blocking.
void applyControlRequest(const ControlRequest& change);

asio::awaitable<void> serveLanControl(http::Exchange& ex);

} // namespace vyn
