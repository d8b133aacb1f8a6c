#include "http/proxy_answer.hpp"

#include "http/answer_writer.hpp"
#include "http/answers.hpp"
#include "http/body_splice.hpp"
#include "http/proxy_headers.hpp"
#include "http/request_body.hpp"

#include <algorithm>

namespace vyn::http {
namespace {

using boost::system::error_code;

enum class Framing { none, length, chunked, untilClose };

// A body this long is moved inside the kernel where the system allows it.
constexpr std::uint64_t kSpliceFrom = 256 * 1024;

Framing framingOf(const AnswerParser& parser) {
    if (parser.is_done()) return Framing::none; // HEAD, 204, 304 or an empty body
    if (parser.chunked()) return Framing::chunked;
    if (parser.content_length()) return Framing::length;
    return Framing::untilClose;
}

asio::awaitable<RelayResult> relayLength(AnswerWriter& writer, BackendConnection& backend,
                                         std::uint64_t remaining) {
    auto& buffer = backend.buffer;
    // Bytes that came with the header go out with it, in one write.
    const auto first = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, buffer.size()));
    remaining -= first;
    if (co_await writer.write({buffer.cdata().data(), first}, remaining == 0))
        co_return RelayResult::clientFailed;
    buffer.consume(first);
    if (remaining >= kSpliceFrom) {
        // The header is out; the rest of the body has no framing of its own.
        switch (co_await spliceBody(backend.socket, writer.socket(), remaining)) {
        case SpliceResult::done:
            co_return RelayResult::done;
        case SpliceResult::fromFailed:
            co_return RelayResult::backendFailed;
        case SpliceResult::toFailed:
            co_return RelayResult::clientFailed;
        case SpliceResult::unsupported:
            break;
        }
    }
    while (remaining > 0) {
        // A full piece is asked for even near the end: bytes beyond the body would
        // be out of place, and left in the buffer they keep the connection out of
        // the pool.
        auto [readError, n] = co_await backend.socket.async_read_some(
            buffer.prepare(kBodyPiece), asio::as_tuple(asio::use_awaitable));
        if (readError) co_return RelayResult::backendFailed;
        buffer.commit(n);
        const auto body = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, n));
        remaining -= body;
        if (co_await writer.write({buffer.cdata().data(), body}, remaining == 0))
            co_return RelayResult::clientFailed;
        buffer.consume(body);
    }
    co_return RelayResult::done;
}

// Decodes what is already buffered, without waiting for the socket.
error_code decodeBuffered(AnswerParser& parser, beast::flat_buffer& buffer) {
    while (buffer.size() > 0 && !parser.is_done()) {
        error_code ec;
        const auto n = parser.put(buffer.cdata(), ec);
        buffer.consume(n);
        if (ec == bhttp::error::need_more) return {};
        if (ec) return ec;
        if (n == 0) return {};
    }
    return {};
}

asio::awaitable<RelayResult> relayChunked(AnswerWriter& writer, BackendConnection& backend,
                                          AnswerParser& parser) {
    auto& bytes = backend.chunkBytes;
    bytes.clear();
    parser.on_chunk_body(backend.chunkSink);
    parser.eager(true); // one piece per read from the back-end, however many chunks it holds
    if (decodeBuffered(parser, backend.buffer)) co_return RelayResult::backendFailed;
    if (co_await writer.write(asio::buffer(bytes), parser.is_done()))
        co_return RelayResult::clientFailed;
    while (!parser.is_done()) {
        bytes.clear();
        // Raw reads, decoded here: Beast's own read_some keeps reading while the
        // parser wants the CRLF after a chunk, which would hold that chunk back
        // until the back-end sends the next one.
        auto [readError, n] = co_await backend.socket.async_read_some(
            backend.buffer.prepare(kBodyPiece), asio::as_tuple(asio::use_awaitable));
        if (readError) co_return RelayResult::backendFailed;
        backend.buffer.commit(n);
        if (decodeBuffered(parser, backend.buffer)) co_return RelayResult::backendFailed;
        if (bytes.empty() && !parser.is_done()) continue;
        if (co_await writer.write(asio::buffer(bytes), parser.is_done()))
            co_return RelayResult::clientFailed;
    }
    co_return RelayResult::done;
}

asio::awaitable<RelayResult> relayUntilClose(AnswerWriter& writer, BackendConnection& backend) {
    auto& buffer = backend.buffer;
    if (co_await writer.write(buffer.cdata(), false)) co_return RelayResult::clientFailed;
    buffer.consume(buffer.size());
    for (;;) {
        auto [readError, n] = co_await backend.socket.async_read_some(
            buffer.prepare(kBodyPiece), asio::as_tuple(asio::use_awaitable));
        if (readError == asio::error::eof) {
            if (co_await writer.write({}, true)) co_return RelayResult::clientFailed;
            co_return RelayResult::done;
        }
        if (readError) co_return RelayResult::backendFailed;
        buffer.commit(n);
        if (co_await writer.write(buffer.cdata(), false)) co_return RelayResult::clientFailed;
        buffer.consume(n);
    }
}

// The answer as this side relays it: the back-end's header without hop-by-hop
// fields, the fields the request's handlers added, and the framing and keep-alive
// that this side decides, whatever the back-end listed in Connection or repeated:
// one Content-Length, chunked, or neither. Takes the fields out of the parser.
void composeAnswer(OutgoingAnswer& out, AnswerParser& parser, Framing framing, unsigned version,
                   bool keepClient, const RequestContext& context) {
    const auto status = parser.get().result_int();
    out.base() = std::move(parser.get().base());
    removeHopByHop(out);
    out.erase(bhttp::field::content_length);
    for (const auto& [name, value] : context.answerFields) {
        // Framing and keep-alive are decided below, never by a handler.
        if (name == bhttp::field::content_length || name == bhttp::field::transfer_encoding ||
            name == bhttp::field::connection)
            continue;
        out.insert(name, value);
    }
    out.version(version);
    switch (framing) {
    case Framing::length:
        out.content_length(*parser.content_length());
        break;
    case Framing::chunked:
    case Framing::untilClose:
        // HTTP/1.0 reads such a body up to the close.
        if (version == 11) out.chunked(true);
        break;
    case Framing::none:
        // The length a HEAD or 304 answer states is that of the body it stands for.
        if (status / 100 != 1 && status != 204 && parser.content_length())
            out.content_length(*parser.content_length());
        break;
    }
    out.keep_alive(keepClient);
}

} // namespace

asio::awaitable<RelayResult> relayAnswer(Exchange& ex, BackendConnection& backend,
                                         AnswerParser& parser, ClientWatch& watch) {
    const auto framing = framingOf(parser);
    // A streamed body (an event stream, say) may leave the back-end silent for hours,
    // so only the watch would notice the client going away. A body of known length
    // is being sent, and writing it to a client that went away fails within a piece
    // or two; arming a watch for it would cost a system call per answer.
    if (framing == Framing::chunked || framing == Framing::untilClose) watch.start(backend.socket);
    const unsigned version = ex.header().version() == 10 ? 10 : 11;
    bool keepClient = connectionReusable(ex);
    const bool chunkedOut = framing == Framing::chunked || framing == Framing::untilClose;
    if (chunkedOut && version != 11) keepClient = false;
    if (!keepClient) ex.keepAlive = false;
    OutgoingAnswer answer;
    composeAnswer(answer, parser, framing, version, keepClient, ex.context);

    AnswerWriter writer{ex.stream.socket(), answer};
    RelayResult result = RelayResult::done;
    switch (framing) {
    case Framing::none:
        if (co_await writer.write({}, true)) result = RelayResult::clientFailed;
        break;
    case Framing::length:
        result = co_await relayLength(writer, backend, *parser.content_length());
        break;
    case Framing::chunked:
        result = co_await relayChunked(writer, backend, parser);
        break;
    case Framing::untilClose:
        result = co_await relayUntilClose(writer, backend);
        break;
    }
    if (result != RelayResult::done) ex.keepAlive = false;
    if (result == RelayResult::backendFailed && !writer.headerSent()) {
        // Nothing of the answer has gone out (its first chunk was malformed, say),
        // so the client can still be told.
        co_await writeAnswer(ex, bhttp::response<bhttp::string_body>{bhttp::status::bad_gateway,
                                                                     ex.header().version()});
    }
    co_return result;
}

} // namespace vyn::http
