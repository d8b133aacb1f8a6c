#include "http/connection.hpp"

#include "http/connection_deadline.hpp"
#include "http/failure_report.hpp"
#include "http/field_limited_parser.hpp"
#include "http/request_body.hpp"
#include "http/request_header_read.hpp"
#include "http/request_target.hpp"

#include <chrono>
#include <iterator>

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
