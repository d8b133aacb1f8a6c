#include "http/connection.hpp"

#include "http/connection_deadline.hpp"
#include "http/failure_report.hpp"
#include "http/field_limited_parser.hpp"
#include "http/request_body.hpp"
#include "http/request_target.hpp"

#include <chrono>
#include <iterator>
#include <string_view>

namespace vyn::http {
namespace {

using boost::system::error_code;

// Bounds on reading what a client still sends after the connection is given up.
constexpr std::chrono::seconds kLingerTime{1};
constexpr std::size_t kLingerBytes = 256 * 1024;

// The answer to a request that could not be read, or none when the client just
// went away or was too slow.
std::optional<bhttp::status> refusalFor(const error_code& ec) {
    if (ec == bhttp::error::header_limit) return bhttp::status::request_header_fields_too_large;
    if (ec.category() != bhttp::make_error_code(bhttp::error::bad_method).category())
        return std::nullopt;
    if (ec == bhttp::error::end_of_stream || ec == bhttp::error::partial_message)
        return std::nullopt;
    return bhttp::status::bad_request;
}

// A request whose Transfer-Encoding does not end in chunked has a body of unknowable
// length; taking it for bodiless would read its body as the next request.
bool lengthUnknowable(const bhttp::request_parser<bhttp::empty_body>& parser) {
    return !parser.chunked() && parser.get().count(bhttp::field::transfer_encoding) != 0;
}

asio::awaitable<void> writeRefusal(tcp::socket& socket, bhttp::status status) {
    bhttp::response<bhttp::string_body> response{status, 11};
    response.set(bhttp::field::content_type, "text/plain; charset=utf-8");
    response.set("X-Content-Type-Options", "nosniff");
    response.body() = std::string(bhttp::obsolete_reason(status)) + "\n";
    response.keep_alive(false);
    response.prepare_payload();
    co_await bhttp::async_write(socket, response, asio::as_tuple(asio::use_awaitable));
}

// Closes the connection. With input possibly left unread, it first reads and drops
// a bounded amount in a bounded time: closing over unread input resets the
// connection, and the client could lose the answer still on its way.
asio::awaitable<void> closeConnection(tcp::socket& socket, beast::flat_buffer& buffer,
                                      ConnectionDeadline& deadline, bool unreadInput) {
    error_code ec;
    socket.shutdown(tcp::socket::shutdown_send, ec);
    if (unreadInput && !ec) {
        deadline.expireIn(kLingerTime);
        for (std::size_t dropped = 0; dropped < kLingerBytes;) {
            buffer.clear();
            auto [readError, n] = co_await socket.async_read_some(
                buffer.prepare(16 * 1024), asio::as_tuple(asio::use_awaitable));
            if (readError) break;
            dropped += n;
        }
    }
    socket.close(ec);
}

// Room asked for by each read of a request header.
constexpr std::size_t kHeaderRead = 16 * 1024;

// Whether the header bytes not yet parsed end in a line feed without its carriage
// return. They begin where a line begins (the parser takes whole lines), so a lone
// line feed is one too. Only the end is looked at, a constant cost however the
// header comes: every read is preceded by a look, so any earlier line feed was
// looked at when it was the end; one that more bytes followed is the parser's to
// judge, at the latest when the header's end comes.
bool endsInBareLineFeed(const beast::flat_buffer& buffer) {
    const std::string_view bytes(static_cast<const char*>(buffer.data().data()), buffer.size());
    return bytes.ends_with('\n') && (bytes.size() == 1 || bytes[bytes.size() - 2] != '\r');
}

// Reads a request header into `parser`, with the errors Beast's own header read
// gives. The parser judges a line ending only once it holds the byte after it, so
// before each read the loop looks at what the parser left unparsed: a client whose
// header ends in a line feed without its carriage return gets its 400 at once, not
// at the time limit.
asio::awaitable<error_code> readRequestHeader(tcp::socket& socket, beast::flat_buffer& buffer,
                                              RequestParser& parser) {
    for (;;) {
        if (buffer.size() > 0) {
            error_code ec;
            buffer.consume(parser.put(buffer.data(), ec));
            if (ec && ec != bhttp::error::need_more) co_return ec;
            if (parser.is_header_done()) co_return error_code{};
            if (endsInBareLineFeed(buffer)) co_return bhttp::error::bad_line_ending;
        }
        auto [readError, n] =
            co_await socket.async_read_some(buffer.prepare(beast::read_size(buffer, kHeaderRead)),
                                            asio::as_tuple(asio::use_awaitable));
        if (readError == asio::error::eof)
            co_return parser.got_some() ? bhttp::error::partial_message
                                        : bhttp::error::end_of_stream;
        if (readError) co_return readError;
        buffer.commit(n);
    }
}

// Takes the connection out of its record's registry on every way out.
struct RecordEnd {
    const std::shared_ptr<ConnectionRecord>& record;
    ~RecordEnd() {
        if (record) record->ended();
    }
};

} // namespace

asio::awaitable<void> serveConnection(tcp::socket socket,
                                      std::shared_ptr<const ConnectionSettings> settings,
                                      std::shared_ptr<ConnectionRecord> record) {
    error_code ec;
    socket.set_option(tcp::no_delay(true), ec);
    const auto remote = socket.remote_endpoint(ec);
    if (ec) co_return;
    beast::flat_buffer buffer;
    ConnectionDeadline deadline(socket, settings->options.headerTimeout);
    bool unreadInput = false;
    const RecordEnd recordEnd{record};
    if (record) record->attach(socket);

    for (;;) {
        if (record && !record->waitingForRequest()) break;
        RequestParser parser;
        parser.header_limit(static_cast<std::uint32_t>(settings->options.headerLimit));
        parser.body_limit(boost::none); // bodies are streamed, never held whole
        // Covers both the wait for the next request and the reading of its header.
        deadline.expireIn(settings->options.headerTimeout);
        const auto readError = co_await readRequestHeader(socket, buffer, parser);
        // An answer, or an event stream, may take as long as it takes.
        deadline.clear();
        if (record) record->serving();
        if (readError) {
            if (const auto status = refusalFor(readError); status && !deadline.expired()) {
                co_await writeRefusal(socket, *status);
                unreadInput = true;
            }
            break;
        }
        if (lengthUnknowable(parser) || parser.hostRepeated() ||
            !acceptableTarget(parser.get().method(), parser.get().target())) {
            co_await writeRefusal(socket, bhttp::status::bad_request);
            unreadInput = true;
            break;
        }

        Exchange ex{.stream = ExchangeStream{socket},
                    .buffer = buffer,
                    .parser = parser,
                    .remote = remote,
                    .context = {},
                    .bodyRead = std::nullopt,
                    .keepAlive = true,
                    .bodyProgress = {},
                    .headerFieldCount = static_cast<std::size_t>(
                        std::distance(parser.get().begin(), parser.get().end()))};
        // Chunked framing means nothing in HTTP/1.0, so a peer that sends it may mean
        // something else by what follows; that connection carries no second request.
        if (parser.get().version() < 11 && parser.chunked()) ex.keepAlive = false;
        // Caught here rather than in a coroutine of its own, which would cost a frame
        // and a resumption per request.
        bool handled = true;
        try {
            co_await settings->handler(ex);
        } catch (...) {
            // A failing handler costs its own connection, never the server.
            reportFailure("a request handler", std::current_exception());
            handled = false;
        }
        if (!handled) {
            unreadInput = true;
            break;
        }
        if (!ex.keepAlive || !parser.keep_alive()) {
            unreadInput = !requestBodyDone(ex);
            break;
        }
        if (!dropBufferedBody(ex)) {
            unreadInput = true;
            break;
        }
    }
    co_await closeConnection(socket, buffer, deadline, unreadInput);
}

} // namespace vyn::http
