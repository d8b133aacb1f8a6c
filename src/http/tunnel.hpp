#pragma once
// The byte tunnel of an upgraded connection (WebSocket).
#include "http/beast.hpp"

namespace vyn::http {

// Sends `clientEarly` (bytes the client sent after its request) to the back-end,
// then copies bytes both ways until either side closes; then closes both.
asio::awaitable<void> tunnel(tcp::socket& client, asio::const_buffer clientEarly,
                             tcp::socket& backend);

} // namespace vyn::http
