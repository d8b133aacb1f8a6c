#pragma once
#include "http/exchange.hpp"

namespace vyn {
// "vyn-invoice" for any method: how a second start recognises a running copy.
asio::awaitable<void> ping(http::Exchange& ex);
} // namespace vyn
