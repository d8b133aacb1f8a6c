#pragma once
// The request half of the reverse proxy: the outgoing copy of the client's request
// and its sending, body included, to the back-end.
#include "http/reverse_proxy.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace vyn::http {

// How the outgoing copy frames its body, whatever the client declared: the
// back-end reads the body by this, from the bytes the proxy actually relays.
struct RequestFraming {
    std::optional<std::uint64_t> length;
    bool chunked = false;
};
RequestFraming requestFraming(const Exchange& ex);

using OutgoingRequest = bhttp::request<bhttp::buffer_body>;

// Writes the header of the outgoing copy of the client's request into `out`.
// Hop-by-hop fields and Expect stay behind, the caller is appended to
// X-Forwarded-For, then come the director's fields (which a client naming them in
// Connection cannot strip), a WebSocket upgrade that the client asked for, and the
// framing. Host, path and query stay as the client sent them; `fallbackHost` fills
// in a missing Host. Returns false when a field would grow past what a header can
// hold (X-Forwarded-For appended to one of nearly 64 KiB).
bool composeRequest(OutgoingRequest& out, const Exchange& ex, const Director& director,
                    std::string_view fallbackHost, const RequestFraming& framing);

struct SendOutcome {
    enum class Failure { none, client, backend };
    Failure failure = Failure::none;
    std::size_t bytesWritten = 0;
};

// Whether the whole request is at hand (no body, or one a handler has read), so
// that it can go in one write without reading from the client.
bool requestAtHand(const Exchange& ex);

// Sends `out` to `backend` with the body: read from the client piece by piece, or
// taken from ex.bodyRead. The header goes out with the first piece of the body.
asio::awaitable<SendOutcome> sendRequest(Exchange& ex, OutgoingRequest& out, tcp::socket& backend);

} // namespace vyn::http
