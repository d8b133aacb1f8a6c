#include "http/proxy_request.hpp"

#include "http/proxy_headers.hpp"
#include "http/request_body.hpp"

namespace vyn::http {
namespace {

using Failure = SendOutcome::Failure;

void copyStartLineAndFields(const Exchange& ex, bhttp::request_header<>& out) {
    const auto& in = ex.header();
    if (in.method() != bhttp::verb::unknown)
        out.method(in.method());
    else
        out.method_string(in.method_string());
    out.target(originForm(in.target()));
    out.version(11); // keep-alive to the back-end, whatever the client speaks
    // Only the fields of the header: the trailer of a chunked body that a handler has
    // read since then is part of that body, never a header of the forwarded request.
    // The framing fields stay behind: setBodyFraming sets the proxy's own.
    std::size_t left = ex.headerFieldCount;
    for (auto it = in.begin(); it != in.end() && left > 0; ++it, --left) {
        const auto name = it->name();
        if (name == bhttp::field::content_length || name == bhttp::field::transfer_encoding)
            continue;
        if (name != bhttp::field::unknown)
            out.insert(name, it->value());
        else
            out.insert(it->name_string(), it->value());
    }
}

// The back-end reads the body by the framing set here, from the bytes this side
// actually relays, whatever the client declared or listed in Connection.
void setBodyFraming(const Exchange& ex, bhttp::request<bhttp::buffer_body>& out) {
    if (ex.bodyRead) {
        out.content_length(ex.bodyRead->size());
    } else if (ex.parser.chunked()) {
        // A body of unknown length goes on as it comes, chunked again.
        if (requestBodyDone(ex))
            out.content_length(0);
        else
            out.chunked(true);
    } else if (const auto length = ex.parser.content_length()) {
        out.content_length(*length);
    }
}

} // namespace

bhttp::request<bhttp::buffer_body> outgoingRequest(const Exchange& ex, const Director& director,
                                                   std::string_view fallbackHost) {
    const auto& in = ex.header();
    bhttp::request<bhttp::buffer_body> out;
    copyStartLineAndFields(ex, out.base());
    const bool webSocket = asksForWebSocket(in);

    removeHopByHop(out);
    // The client had its own interim answer from this side, if it asked for one.
    out.erase(bhttp::field::expect);
    if (out.count(bhttp::field::host) == 0) out.set(bhttp::field::host, fallbackHost);
    appendForwardedFor(out, ex.remote.address());
    if (director) director(out.base(), ex);
    if (webSocket) {
        out.set(bhttp::field::connection, "Upgrade");
        out.set(bhttp::field::upgrade, in[bhttp::field::upgrade]);
    }
    setBodyFraming(ex, out);
    return out;
}

asio::awaitable<SendOutcome> sendRequest(Exchange& ex, bhttp::request<bhttp::buffer_body>& request,
                                         tcp::socket& backend) {
    SendOutcome outcome;
    bhttp::request_serializer<bhttp::buffer_body> serializer{request};
    auto& body = request.body();
    for (bool last = false; !last;) {
        if (ex.bodyRead) {
            body.data = ex.bodyRead->empty() ? nullptr : ex.bodyRead->data();
            body.size = ex.bodyRead->size();
        } else {
            // The first piece often came with the header and goes out in the same write.
            auto piece = co_await nextBodyPiece(ex);
            if (!piece) {
                outcome.failure = Failure::client;
                co_return outcome;
            }
            body.data = piece->size() == 0 ? nullptr : const_cast<void*>(piece->data());
            body.size = piece->size();
        }
        last = ex.bodyRead || requestBodyDone(ex);
        body.more = !last;
        if (body.data == nullptr && !last) continue;
        auto [ec, n] =
            co_await bhttp::async_write(backend, serializer, asio::as_tuple(asio::use_awaitable));
        outcome.bytesWritten += n;
        if (ec && ec != bhttp::error::need_buffer) {
            outcome.failure = Failure::backend;
            co_return outcome;
        }
    }
    co_return outcome;
}

} // namespace vyn::http
