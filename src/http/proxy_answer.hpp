#pragma once
// The answer half of the reverse proxy: the back-end's answer relayed to the client
// piece by piece, each piece written out as soon as it has arrived.
#include "http/backend_pool.hpp"
#include "http/client_watch.hpp"
#include "http/field_limited_parser.hpp"

namespace vyn::http {

enum class RelayResult { done, clientFailed, backendFailed };

// Relays the answer whose header `parser` has read from `backend`: the header
// without hop-by-hop fields, then the body as it arrives. A body that the back-end
// delimits by closing or by chunks goes to an HTTP/1.1 client chunked, to an
// HTTP/1.0 client up to the close. While more of the body is awaited, `watch`
// watches the client. Clears ex.keepAlive when the client connection cannot carry
// another request.
asio::awaitable<RelayResult> relayAnswer(Exchange& ex, BackendConnection& backend,
                                         AnswerParser& parser, ClientWatch& watch);

} // namespace vyn::http
