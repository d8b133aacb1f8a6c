#include "http/proxy_answer.hpp"

#include "http/answers.hpp"
#include "http/body_splice.hpp"
#include "http/message_writer.hpp"
#include "http/proxy_headers.hpp"
#include "http/request_body.hpp"

#include <algorithm>
#include <array>
#include <charconv>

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

asio::awaitable<RelayResult> relayLength(MessageWriter& writer, BackendConnection& backend,
                                         std::uint64_t remaining) {
    auto& buffer = backend.buffer;
    // Bytes that came with the header go out with it, in one write.
    const auto first = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, buffer.size()));
    remaining -= first;
    error_code ec;
    if (!writer.writeNow({buffer.cdata().data(), first}, remaining == 0, ec))
        ec = co_await writer.finish();
    if (ec) co_return RelayResult::clientFailed;
    buffer.consume(first);
    if (remaining >= kSpliceFrom) {
        // The header is out; the rest of the body has no framing of its own.
        switch (co_await spliceBody(backend.socket, writer.socket(), remaining)) {
        case SpliceResult::done:
            // Anything after the body would be out of place; kept in the buffer, it
            // keeps the connection out of the pool.
            receiveArrived(backend);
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
        if (!writer.writeNow({buffer.cdata().data(), body}, remaining == 0, ec))
            ec = co_await writer.finish();
        if (ec) co_return RelayResult::clientFailed;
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

asio::awaitable<RelayResult> relayChunked(MessageWriter& writer, BackendConnection& backend,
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

asio::awaitable<RelayResult> relayUntilClose(MessageWriter& writer, BackendConnection& backend) {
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

void appendLength(std::string& head, std::uint64_t length) {
    std::array<char, 24> digits;
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), length).ptr;
    appendField(head, "Content-Length",
                std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
}

// The header of the answer as this side relays it: the back-end's fields without
// hop-by-hop ones, the fields the request's handlers added, and the framing and
// keep-alive that this side decides, whatever the back-end listed in Connection or
// repeated: one Content-Length, chunked, or neither.
void composeAnswerHead(std::string& head, const AnswerParser& parser, Framing framing,
                       unsigned version, bool keepClient, const RequestContext& context) {
    const auto& in = parser.get();
    const auto status = in.result_int();
    head.clear();
    head.append(version == 10 ? "HTTP/1.0 " : "HTTP/1.1 ");
    const char code[] = {static_cast<char>('0' + status / 100 % 10),
                         static_cast<char>('0' + status / 10 % 10),
                         static_cast<char>('0' + status % 10), ' '};
    head.append(code, sizeof code);
    const auto reason = parser.reason();
    head.append(reason.empty() ? std::string_view(bhttp::obsolete_reason(in.result())) : reason);
    head.append("\r\n");
    HopByHop hop;
    for (std::size_t i = 0; i < parser.fields().size(); ++i) {
        if (const auto field = parser.fields()[i]; field.name == bhttp::field::connection)
            hop.noteConnection(field.value);
    }
    // The usual case, one plain length that the parser has read, stays as it is.
    const bool lengthKept = framing == Framing::length && parser.lengthFieldPlain();
    const auto& fields = parser.fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto field = fields[i];
        if (field.name == bhttp::field::content_length) {
            if (lengthKept) appendField(head, field.nameText, field.value);
            continue;
        }
        if (!hop.covers(field.name, field.nameText)) appendField(head, field.nameText, field.value);
    }
    for (const auto& [name, value] : context.answerFields) {
        // Framing and keep-alive are decided below, never by a handler.
        if (name == bhttp::field::content_length || name == bhttp::field::transfer_encoding ||
            name == bhttp::field::connection)
            continue;
        appendField(head, bhttp::to_string(name), value);
    }
    switch (framing) {
    case Framing::length:
        if (!lengthKept) appendLength(head, *parser.content_length());
        break;
    case Framing::chunked:
    case Framing::untilClose:
        // HTTP/1.0 reads such a body up to the close.
        if (version == 11) appendField(head, "Transfer-Encoding", "chunked");
        break;
    case Framing::none:
        // The length a HEAD or 304 answer states is that of the body it stands for.
        if (status / 100 != 1 && status != 204 && parser.content_length())
            appendLength(head, *parser.content_length());
        break;
    }
    if (version == 11 && !keepClient) appendField(head, "Connection", "close");
    if (version == 10 && keepClient) appendField(head, "Connection", "keep-alive");
    head.append("\r\n");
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
    RecycledText head;
    composeAnswerHead(*head, parser, framing, version, keepClient, ex.context);

    MessageWriter writer{ex.stream.socket(), *head, chunkedOut && version == 11};
    RelayResult result = RelayResult::done;
    switch (framing) {
    case Framing::none: {
        error_code ec;
        if (!writer.writeNow({}, true, ec)) ec = co_await writer.finish();
        if (ec) result = RelayResult::clientFailed;
        break;
    }
    case Framing::length:
        if (const auto length = *parser.content_length(); length <= backend.buffer.size()) {
            // The whole body came with the header: one write, with no coroutine of its
            // own in the usual case.
            const auto size = static_cast<std::size_t>(length);
            error_code ec;
            if (!writer.writeNow({backend.buffer.cdata().data(), size}, true, ec))
                ec = co_await writer.finish();
            if (ec)
                result = RelayResult::clientFailed;
            else
                backend.buffer.consume(size);
        } else {
            result = co_await relayLength(writer, backend, length);
        }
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
