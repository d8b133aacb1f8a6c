#pragma once
// Writing whole answers that the launcher makes itself.
#include "http/exchange.hpp"

#include <boost/system/result.hpp>

#include <string_view>

namespace vyn::http {

// Writes `response` for `ex`, setting Content-Length and keep-alive from the
// request and ex.keepAlive. Errors close the connection (ex.keepAlive = false).
asio::awaitable<void> writeAnswer(Exchange& ex, bhttp::response<bhttp::string_body> response);

// The server's plain-text error: "text/plain; charset=utf-8",
// X-Content-Type-Options: nosniff, the message and a newline.
asio::awaitable<void> writePlainError(Exchange& ex, bhttp::status status, std::string_view message);

// Reads the whole request body, refusing more than `limit` bytes. The bytes are
// also left in ex.bodyRead, so the request can still be forwarded.
// Returns bhttp::error::body_limit when the body is longer.
asio::awaitable<boost::system::result<std::string>> readBody(Exchange& ex, std::size_t limit);

} // namespace vyn::http
