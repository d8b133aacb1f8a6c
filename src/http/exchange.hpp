#pragma once
// One request on a server connection, handed to a handler once its header has
// been read. The body, if any, is still on the wire: a handler reads it through a
// limit, streams it on, or leaves it (the connection then closes).
#include "http/beast.hpp"
#include "http/exchange_stream.hpp"

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vyn::http {

// Values that one handler leaves for another further down the chain.
struct RequestContext {
    // Set only by the local password reset once it has checked the key.
    bool keyVerified = false;
    // Header fields that every answer to this request carries, whoever writes it
    // (writeAnswer, writePlainError, the reverse proxy): the pairing gate sets its
    // cookie here and then passes the request on.
    std::vector<std::pair<bhttp::field, std::string>> answerFields;
};

// How far the request body has been read. Kept by the readers in request_body.hpp
// (readBody, the reverse proxy, the server's drain); handlers leave it alone.
struct BodyProgress {
    // Receives the decoded bytes of a chunked body from the parser.
    struct ChunkSink {
        std::string* out = nullptr;
        std::size_t operator()(std::uint64_t, beast::string_view bytes,
                               boost::system::error_code&) {
            out->append(bytes.data(), bytes.size());
            return bytes.size();
        }
    };
    std::uint64_t lengthBytesRead = 0; // of a body with a Content-Length
    bool continueSent = false;         // the interim "100 Continue" went out
    bool chunkSinkSet = false;
    std::string chunkBytes; // the current piece of a chunked body
    ChunkSink chunkSink;
};

struct Exchange {
    ExchangeStream stream; // the client's connection
    beast::flat_buffer& buffer;
    bhttp::request_parser<bhttp::empty_body>& parser; // header complete, body unread
    tcp::endpoint remote;                             // the direct peer, never a forwarded one
    RequestContext context;
    // When a handler has already read the body (to inspect it), it leaves the bytes
    // here; whoever forwards the request then sends these with a matching
    // Content-Length instead of reading the stream.
    std::optional<std::string> bodyRead;
    // A handler clears this when the connection must not serve another request
    // (an upgraded tunnel, a body left unread, a broken exchange).
    bool keepAlive = true;
    BodyProgress bodyProgress;
    // How many of the header's fields came with the header itself: the parser adds
    // the trailer of a chunked body to the same fields once that body is read.
    std::size_t headerFieldCount = std::numeric_limits<std::size_t>::max();

    bhttp::request_header<>& header() { return parser.get(); }
    const bhttp::request_header<>& header() const { return parser.get(); }
};

using Handler = std::function<asio::awaitable<void>(Exchange&)>;

} // namespace vyn::http
