#pragma once
#include "http/exchange.hpp"
#include "http/reverse_proxy.hpp"

namespace vyn {
// Answers a POST of /api/password/reset-local: only from this computer, and only
// with the installation key; an accepted request is forwarded through `proxy`
// with the key-verified flag set.
asio::awaitable<void> resetLocal(http::Exchange& ex, const http::ReverseProxy& proxy);
} // namespace vyn
