#include "http/reverse_proxy.hpp"

#include "http/answers.hpp"
#include "http/backend_pool.hpp"
#include "http/bad_gateway_answer.hpp"
#include "http/client_watch.hpp"
#include "http/proxy_answer.hpp"
#include "http/proxy_headers.hpp"
#include "http/proxy_request.hpp"
#include "http/request_body.hpp"
#include "http/tunnel.hpp"

#include <optional>

namespace vyn::http {
namespace {

using boost::system::error_code;
using Failure = SendOutcome::Failure;

// Enough for the concurrent requests of a few browser windows and then some.
constexpr std::size_t kIdleBackendConnections = 32;
constexpr std::uint32_t kAnswerHeaderLimit = 1 << 20;
// Room for the header of an answer and usually its whole body, read at once.
constexpr std::size_t kAnswerRead = 64 * 1024;

// Requests that may be sent a second time when a reused connection turns out to
// have been closed by the back-end.
bool safeToResend(bhttp::verb method) {
    return method == bhttp::verb::get || method == bhttp::verb::head ||
           method == bhttp::verb::options || method == bhttp::verb::trace;
}

asio::awaitable<void> answerBadGateway(Exchange& ex) {
    co_await writeAnswer(ex, badGatewayAnswer(ex.header()));
}

void newAnswerParser(std::optional<AnswerParser>& parser, bool head) {
    parser.emplace();
    parser->header_limit(kAnswerHeaderLimit);
    parser->body_limit(boost::none);
    if (head) parser->skip(true);
}

// Whether the answer's header declared a body that its status, or the request's
// method, rules out. The parser passes over such a body; a back-end that sends it
// anyway would have those bytes read as the answer to the connection's next
// request, so the connection is not used again.
bool declaresForbiddenBody(const AnswerParser& parser, bool head) {
    const auto status = parser.get().result_int();
    const bool bodiless = head || status / 100 == 1 || status == 204 || status == 304;
    return bodiless && (parser.get().count(bhttp::field::content_length) != 0 ||
                        parser.get().count(bhttp::field::transfer_encoding) != 0);
}

enum class HeaderProgress { done, needMore, failed };

// Parses the answer header from what has arrived, passing over interim answers
// (100 Continue, 103 Early Hints): the client had its own 100 Continue from this
// side. Never waits.
HeaderProgress parseAnswerHeader(BackendConnection& backend, std::optional<AnswerParser>& parser,
                                 bool head, error_code& ec) {
    auto& buffer = backend.buffer;
    for (;;) {
        if (buffer.size() == 0) return HeaderProgress::needMore;
        buffer.consume(parser->put(buffer.cdata(), ec));
        if (ec == bhttp::error::need_more) {
            ec = {};
            return HeaderProgress::needMore;
        }
        if (ec) return HeaderProgress::failed;
        if (!parser->is_header_done()) return HeaderProgress::needMore;
        const auto status = parser->get().result_int();
        if (status / 100 != 1 || status == 101) return HeaderProgress::done;
        newAnswerParser(parser, head);
    }
}

// Takes one read of the answer header that parseAnswerHeader found incomplete:
// done or failed (in `ec`) once the header is complete or cannot be; needMore
// for another read. A plain function, so that the read loop runs in the proxy's
// own coroutine rather than in one of its own per request.
HeaderProgress takeAnswerRead(BackendConnection& backend, std::optional<AnswerParser>& parser,
                              bool head, error_code readError, std::size_t n, error_code& ec) {
    if (readError == asio::error::eof) {
        if (!parser->got_some()) {
            ec = bhttp::error::end_of_stream;
            return HeaderProgress::failed;
        }
        parser->put_eof(ec);
        if (!ec) ec = bhttp::error::partial_message;
        return HeaderProgress::failed;
    }
    if (readError) {
        ec = readError;
        return HeaderProgress::failed;
    }
    backend.buffer.commit(n);
    return parseAnswerHeader(backend, parser, head, ec);
}

// Relays the back-end's 101 and tunnels the connection, for a WebSocket upgrade
// the client asked for; any other switch of protocols is refused.
asio::awaitable<void> switchProtocols(Exchange& ex, BackendConnection& backend,
                                      AnswerParser& parser) {
    ex.keepAlive = false;
    auto header = std::move(parser.get().base());
    if (!asksForWebSocket(ex.header()) || !switchesToWebSocket(header)) {
        co_await answerBadGateway(ex);
        co_return;
    }
    const std::string protocol{header[bhttp::field::upgrade]};
    bhttp::response<bhttp::buffer_body> answer{std::move(header)};
    removeHopByHop(answer);
    for (const auto& [name, value] : ex.context.answerFields)
        answer.insert(name, value);
    answer.set(bhttp::field::connection, "Upgrade");
    answer.set(bhttp::field::upgrade, protocol);
    answer.version(11);
    // Bytes that the back-end sent right after its 101 go out with it.
    const auto early = backend.buffer.cdata();
    answer.body().data = early.size() == 0 ? nullptr : const_cast<void*>(early.data());
    answer.body().size = early.size();
    answer.body().more = false;
    bhttp::response_serializer<bhttp::buffer_body> serializer{answer};
    auto [ec, n] = co_await bhttp::async_write(ex.stream.socket(), serializer,
                                               asio::as_tuple(asio::use_awaitable));
    if (ec) co_return;
    backend.buffer.consume(backend.buffer.size());
    co_await tunnel(ex.stream.socket(), ex.buffer.cdata(), backend.socket);
    ex.buffer.consume(ex.buffer.size());
}

} // namespace

struct ReverseProxy::State {
    State(tcp::endpoint t, Director d)
        : target(t), fallbackHost(t.address().to_string() + ":" + std::to_string(t.port())),
          director(std::move(d)), pool(kIdleBackendConnections) {}

    tcp::endpoint target;
    std::string fallbackHost;
    Director director;
    mutable BackendPool pool;

    // Takes the state along, so it outlives the exchange even if the proxy object
    // is dropped meanwhile.
    static asio::awaitable<void> forward(std::shared_ptr<const State> self, Exchange& ex);
};

asio::awaitable<void> ReverseProxy::State::forward(std::shared_ptr<const State> self,
                                                   Exchange& ex) {
    const auto framing = requestFraming(ex);
    OutgoingRequest request;
    if (!composeRequest(request, ex, self->director, self->fallbackHost, framing)) {
        ex.keepAlive = false;
        co_await writePlainError(ex, bhttp::status::request_header_fields_too_large,
                                 "Request Header Fields Too Large");
        co_return;
    }
    const bool replayable = requestAtHand(ex);
    const bool head = ex.header().method() == bhttp::verb::head;
    ClientWatch watch{ex.stream.socket()};
    std::optional<AnswerParser> parser;

    auto backend =
        self->pool.take(asio::query(ex.stream.socket().get_executor(), asio::execution::context));
    bool reused = backend != nullptr;
    for (;;) {
        if (!backend) {
            auto connected = co_await connectBackend(self->target);
            if (!connected) {
                co_await answerBadGateway(ex);
                co_return;
            }
            backend = std::move(*connected);
        }
        const auto sent = co_await sendRequest(ex, request, backend->socket);
        if (sent.failure == Failure::client) {
            ex.keepAlive = false;
            co_return;
        }
        error_code ec;
        if (sent.failure == Failure::none) {
            newAnswerParser(parser, head);
            // The client is watched while the answer is awaited.
            watch.start(backend->socket);
            auto progress = parseAnswerHeader(*backend, parser, head, ec);
            while (progress == HeaderProgress::needMore) {
                auto [readError, n] = co_await backend->socket.async_read_some(
                    backend->buffer.prepare(kAnswerRead), asio::as_tuple(asio::use_awaitable));
                progress = takeAnswerRead(*backend, parser, head, readError, n, ec);
            }
            if (!ec) break;
        }
        watch.stop();
        if (watch.clientGone()) {
            ex.keepAlive = false;
            co_return;
        }
        // A pooled connection that the back-end closed just as it was taken fails
        // before a byte of the answer; the request then goes once more on a fresh
        // connection if sending it again cannot do harm.
        const bool noAnswer = sent.failure == Failure::backend ||
                              (!parser->got_some() && backend->buffer.size() == 0);
        const bool resend = reused && replayable && noAnswer &&
                            (sent.bytesWritten == 0 || safeToResend(ex.header().method()));
        backend.reset();
        if (!resend) {
            co_await answerBadGateway(ex);
            co_return;
        }
        reused = false;
    }

    if (parser->get().result() == bhttp::status::switching_protocols) {
        watch.stop();
        co_await switchProtocols(ex, *backend, *parser);
        co_return;
    }
    const bool reusable = parser->keep_alive() && !declaresForbiddenBody(*parser, head);
    const auto relayed = co_await relayAnswer(ex, *backend, *parser, watch);
    watch.stop();
    if (relayed == RelayResult::done && !watch.clientGone() && reusable &&
        backend->buffer.size() == 0) {
        self->pool.give(std::move(backend));
    }
}

ReverseProxy::ReverseProxy(tcp::endpoint target, Director director)
    : state_(std::make_shared<State>(target, std::move(director))) {}

ReverseProxy::~ReverseProxy() = default;

asio::awaitable<void> ReverseProxy::serve(Exchange& ex) const {
    return State::forward(state_, ex);
}

} // namespace vyn::http
