#include "http/proxy_answer.hpp"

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

// Writes the answer's header and body pieces through one serializer, so that the
// framing (raw or chunked) stays consistent.
class AnswerWriter {
  public:
    AnswerWriter(tcp::socket& client, bhttp::response<bhttp::buffer_body>& answer)
        : client_(client), answer_(answer), serializer_(answer) {}

    tcp::socket& client() { return client_; }
    bool headerSent() { return serializer_.is_header_done(); }

    // A piece of the body, after the header if that has not gone out; `more` false
    // ends the body. With no bytes and more to come, the header goes out alone, so
    // the client learns of an answer whose body has not begun to arrive.
    asio::awaitable<error_code> piece(asio::const_buffer bytes, bool more) {
        if (bytes.size() == 0 && more) {
            if (serializer_.is_header_done()) co_return error_code{};
            auto [ec, n] = co_await bhttp::async_write_header(client_, serializer_,
                                                              asio::as_tuple(asio::use_awaitable));
            co_return ec;
        }
        auto& body = answer_.body();
        body.data = bytes.size() == 0 ? nullptr : const_cast<void*>(bytes.data());
        body.size = bytes.size();
        body.more = more;
        auto [ec, n] =
            co_await bhttp::async_write(client_, serializer_, asio::as_tuple(asio::use_awaitable));
        if (ec == bhttp::error::need_buffer) ec = {};
        co_return ec;
    }

  private:
    tcp::socket& client_;
    bhttp::response<bhttp::buffer_body>& answer_;
    bhttp::response_serializer<bhttp::buffer_body> serializer_;
};

asio::awaitable<RelayResult> relayLength(AnswerWriter& writer, BackendConnection& backend,
                                         std::uint64_t remaining) {
    auto& buffer = backend.buffer;
    // Bytes that came with the header go out with it, in one write.
    const auto first = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, buffer.size()));
    remaining -= first;
    if (co_await writer.piece({buffer.cdata().data(), first}, remaining > 0))
        co_return RelayResult::clientFailed;
    buffer.consume(first);
    if (remaining >= kSpliceFrom) {
        // The header is out; the rest of the body has no framing of its own.
        switch (co_await spliceBody(backend.socket, writer.client(), remaining)) {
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
        if (co_await writer.piece({buffer.cdata().data(), body}, remaining > 0))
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
    if (co_await writer.piece(asio::buffer(bytes), !parser.is_done()))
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
        if (co_await writer.piece(asio::buffer(bytes), !parser.is_done()))
            co_return RelayResult::clientFailed;
    }
    co_return RelayResult::done;
}

asio::awaitable<RelayResult> relayUntilClose(AnswerWriter& writer, BackendConnection& backend) {
    auto& buffer = backend.buffer;
    if (co_await writer.piece(buffer.cdata(), true)) co_return RelayResult::clientFailed;
    buffer.consume(buffer.size());
    for (;;) {
        auto [readError, n] = co_await backend.socket.async_read_some(
            buffer.prepare(kBodyPiece), asio::as_tuple(asio::use_awaitable));
        if (readError == asio::error::eof) {
            if (co_await writer.piece({}, false)) co_return RelayResult::clientFailed;
            co_return RelayResult::done;
        }
        if (readError) co_return RelayResult::backendFailed;
        buffer.commit(n);
        if (co_await writer.piece(buffer.cdata(), true)) co_return RelayResult::clientFailed;
        buffer.consume(n);
    }
}

// The answer's framing as this side relays it, whatever the back-end listed in
// Connection or repeated: one Content-Length, chunked, or neither.
// Transfer-Encoding is already gone with the hop-by-hop fields.
void setAnswerFraming(bhttp::response<bhttp::buffer_body>& answer, const AnswerParser& parser,
                      Framing framing, unsigned version) {
    const auto status = answer.result_int();
    switch (framing) {
    case Framing::length:
        // The usual case, one plain length that the parser has read, stays as it is.
        if (!parser.lengthFieldPlain()) answer.content_length(*parser.content_length());
        break;
    case Framing::chunked:
    case Framing::untilClose:
        answer.erase(bhttp::field::content_length);
        if (version == 11) answer.chunked(true); // HTTP/1.0 reads such a body up to the close
        break;
    case Framing::none:
        answer.erase(bhttp::field::content_length);
        // The length a HEAD or 304 answer states is that of the body it stands for.
        if (status / 100 != 1 && status != 204 && parser.content_length())
            answer.content_length(*parser.content_length());
        break;
    }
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
    bhttp::response<bhttp::buffer_body> answer{std::move(parser.get().base())};
    removeHopByHop(answer);
    for (const auto& [name, value] : ex.context.answerFields)
        answer.insert(name, value);
    const unsigned version = ex.header().version() == 10 ? 10 : 11;
    answer.version(version);
    bool keepClient = connectionReusable(ex);
    setAnswerFraming(answer, parser, framing, version);
    if ((framing == Framing::chunked || framing == Framing::untilClose) && version != 11)
        keepClient = false;
    answer.keep_alive(keepClient);
    if (!keepClient) ex.keepAlive = false;

    AnswerWriter writer{ex.stream.socket(), answer};
    RelayResult result = RelayResult::done;
    switch (framing) {
    case Framing::none:
        if (co_await writer.piece({}, false)) result = RelayResult::clientFailed;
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
