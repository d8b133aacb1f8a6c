#pragma once
// The request half of the reverse proxy: the outgoing copy of the client's request
// and its sending, body included, to the back-end.
#include "http/reverse_proxy.hpp"

#include <string_view>

namespace vyn::http {

// The outgoing copy of the client's request. Hop-by-hop headers are removed first
// and the caller is appended to X-Forwarded-For; then the director runs, so that
// nothing it sets can be stripped by a client naming it in Connection; last, a
// WebSocket upgrade that the client asked for is restored. Host, path and query
// stay as the client sent them; `fallbackHost` fills in a missing Host.
bhttp::request<bhttp::buffer_body> outgoingRequest(const Exchange& ex, const Director& director,
                                                   std::string_view fallbackHost);

struct SendOutcome {
    enum class Failure { none, client, backend };
    Failure failure = Failure::none;
    std::size_t bytesWritten = 0;
};

// Sends `request` to the back-end with the request body, read from the client piece
// by piece (or taken from ex.bodyRead).
asio::awaitable<SendOutcome> sendRequest(Exchange& ex, bhttp::request<bhttp::buffer_body>& request,
                                         tcp::socket& backend);

} // namespace vyn::http
