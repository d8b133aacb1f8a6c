#pragma once
// Reading a request body piece by piece, whatever its framing (Content-Length or
// chunked), so that a body of any size can be passed on without being held whole.
// The progress lives in Exchange::bodyProgress, so several readers can take turns.
#include "http/exchange.hpp"

#include <boost/system/result.hpp>

#include <cstddef>

namespace vyn::http {

// The size of the pieces in which bodies are read and relayed.
inline constexpr std::size_t kBodyPiece = 64 * 1024;

// Whether the request body has been read to its end (or there is none).
bool requestBodyDone(const Exchange& ex);

// Whether the connection can carry another request once this one is answered: the
// client wants it, no handler gave it up, and the body is read or has already
// arrived whole, so that it can be dropped without waiting.
bool connectionReusable(const Exchange& ex);

// The next piece of the body: at most `max` bytes of a body with a length, the
// bytes of one read of a chunked body; empty once the body is complete. The bytes
// stay valid until the next read on the exchange. Sends the interim
// "100 Continue" first when the client waits for it.
asio::awaitable<boost::system::result<asio::const_buffer>>
nextBodyPiece(Exchange& ex, std::size_t max = kBodyPiece);

// Drops the rest of a body that no handler read, when all of it has already
// arrived. Returns whether the body is now complete; never waits.
bool dropBufferedBody(Exchange& ex);

} // namespace vyn::http
