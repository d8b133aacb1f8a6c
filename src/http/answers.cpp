#include "http/answers.hpp"

#include "http/request_body.hpp"

namespace vyn::http {
namespace {

bool statusAllowsBody(unsigned status) {
    return status / 100 != 1 && status != 204 && status != 304;
}

} // namespace

asio::awaitable<void> writeAnswer(Exchange& ex, bhttp::response<bhttp::string_body> response) {
    response.version(ex.header().version() == 10 ? 10 : 11);
    for (const auto& [name, value] : ex.context.answerFields)
        response.insert(name, value);
    if (!statusAllowsBody(response.result_int())) response.body().clear();
    response.prepare_payload();
    const bool reusable = connectionReusable(ex);
    if (!reusable) ex.keepAlive = false;
    response.keep_alive(reusable);

    bhttp::response_serializer<bhttp::string_body> serializer{response};
    boost::system::error_code ec;
    if (ex.header().method() == bhttp::verb::head) {
        std::tie(ec, std::ignore) = co_await bhttp::async_write_header(
            ex.stream, serializer, asio::as_tuple(asio::use_awaitable));
    } else {
        std::tie(ec, std::ignore) =
            co_await bhttp::async_write(ex.stream, serializer, asio::as_tuple(asio::use_awaitable));
    }
    if (ec) ex.keepAlive = false;
}

asio::awaitable<void> writePlainError(Exchange& ex, bhttp::status status,
                                      std::string_view message) {
    bhttp::response<bhttp::string_body> response{status, ex.header().version()};
    response.set(bhttp::field::content_type, "text/plain; charset=utf-8");
    response.set("X-Content-Type-Options", "nosniff");
    response.body().reserve(message.size() + 1);
    response.body().append(message).push_back('\n');
    co_await writeAnswer(ex, std::move(response));
}

asio::awaitable<boost::system::result<std::string>> readBody(Exchange& ex, std::size_t limit) {
    if (ex.bodyRead) {
        if (ex.bodyRead->size() > limit) co_return bhttp::error::body_limit;
        co_return *ex.bodyRead;
    }
    const auto length = ex.parser.content_length();
    if (length && *length > limit) {
        ex.keepAlive = false;
        co_return bhttp::error::body_limit;
    }
    std::string body;
    if (length) body.reserve(static_cast<std::size_t>(*length));
    for (;;) {
        auto piece = co_await nextBodyPiece(ex);
        if (!piece) {
            ex.keepAlive = false;
            co_return piece.error();
        }
        if (piece->size() == 0) break;
        if (body.size() + piece->size() > limit) {
            ex.keepAlive = false;
            co_return bhttp::error::body_limit;
        }
        body.append(static_cast<const char*>(piece->data()), piece->size());
    }
    // Kept on the exchange too, so the request can still be forwarded whole.
    ex.bodyRead = body;
    co_return body;
}

} // namespace vyn::http
