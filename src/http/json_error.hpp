#pragma once
#include "http/exchange.hpp"

#include <string>
#include <string_view>

namespace vyn::http {
// {"error":"<message>"} and a newline, with <, > and & escaped as \u003c, \u003e, \u0026.
std::string jsonErrorBody(std::string_view message);
// Answers `status` with Content-Type "application/json" and jsonErrorBody(message).
asio::awaitable<void> jsonError(http::Exchange& ex, unsigned status, std::string_view message);
} // namespace vyn::http
