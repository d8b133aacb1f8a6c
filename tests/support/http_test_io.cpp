#include "support/http_test_io.hpp"

#include <boost/asio/experimental/awaitable_operators.hpp>

namespace vyn::test {
namespace {

using asio::use_awaitable;

} // namespace

void runTask(asio::io_context& io, asio::awaitable<void> task,
             std::chrono::steady_clock::duration limit) {
    runTask(
        io,
        [](asio::awaitable<void> t) -> asio::awaitable<bool> {
            co_await std::move(t);
            co_return true;
        }(std::move(task)),
        limit);
}

TestListener::TestListener(const asio::any_io_executor& executor)
    : acceptor_(executor, tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0)),
      endpoint_(acceptor_.local_endpoint()) {}

asio::awaitable<beast::tcp_stream> TestListener::accept() {
    using namespace asio::experimental::awaitable_operators;
    asio::steady_timer limit(acceptor_.get_executor(), kStepLimit);
    auto outcome =
        co_await (acceptor_.async_accept(use_awaitable) || limit.async_wait(use_awaitable));
    if (outcome.index() != 0) throw std::runtime_error("no connection arrived in time");
    ++accepted_;
    beast::tcp_stream stream(std::move(std::get<0>(outcome)));
    stream.socket().set_option(tcp::no_delay(true));
    co_return stream;
}

void TestListener::close() {
    boost::system::error_code ec;
    acceptor_.close(ec);
}

asio::awaitable<beast::tcp_stream> connectTo(tcp::endpoint endpoint) {
    beast::tcp_stream stream(co_await asio::this_coro::executor);
    stream.expires_after(kStepLimit);
    co_await stream.async_connect(endpoint, use_awaitable);
    stream.socket().set_option(tcp::no_delay(true));
    co_return stream;
}

asio::awaitable<void> sendRaw(beast::tcp_stream& stream, std::string bytes) {
    stream.expires_after(kStepLimit);
    co_await asio::async_write(stream, asio::buffer(bytes), use_awaitable);
}

asio::awaitable<std::string> receiveSome(beast::tcp_stream& stream, beast::flat_buffer& buffer) {
    if (buffer.size() == 0) {
        stream.expires_after(kStepLimit);
        auto [ec, n] = co_await stream.async_read_some(buffer.prepare(64 * 1024),
                                                       asio::as_tuple(use_awaitable));
        if (ec == asio::error::eof) co_return std::string();
        if (ec) throw boost::system::system_error(ec);
        buffer.commit(n);
    }
    std::string bytes = beast::buffers_to_string(buffer.data());
    buffer.consume(buffer.size());
    co_return bytes;
}

asio::awaitable<std::string> receiveExactly(beast::tcp_stream& stream, beast::flat_buffer& buffer,
                                            std::size_t n) {
    // Read by hand: asio's read algorithms take this buffer type by copy.
    while (buffer.size() < n) {
        stream.expires_after(kStepLimit);
        const auto got =
            co_await stream.async_read_some(buffer.prepare(n - buffer.size()), use_awaitable);
        buffer.commit(got);
    }
    std::string bytes(static_cast<const char*>(buffer.data().data()), n);
    buffer.consume(n);
    co_return bytes;
}

asio::awaitable<bool> peerCloses(beast::tcp_stream& stream, beast::flat_buffer& buffer) {
    if (buffer.size() > 0) co_return false;
    stream.expires_after(kStepLimit);
    std::array<char, 512> sink;
    auto [ec, n] =
        co_await stream.async_read_some(asio::buffer(sink), asio::as_tuple(use_awaitable));
    co_return ec == asio::error::eof || ec == asio::error::connection_reset;
}

asio::awaitable<bhttp::request<bhttp::string_body>> receiveRequest(beast::tcp_stream& stream,
                                                                   beast::flat_buffer& buffer) {
    bhttp::request_parser<bhttp::string_body> parser;
    parser.body_limit(boost::none);
    stream.expires_after(kStepLimit);
    co_await bhttp::async_read(stream, buffer, parser, use_awaitable);
    co_return parser.release();
}

asio::awaitable<bhttp::response<bhttp::string_body>>
receiveResponse(beast::tcp_stream& stream, beast::flat_buffer& buffer, bool head) {
    bhttp::response_parser<bhttp::string_body> parser;
    parser.body_limit(boost::none);
    parser.skip(head);
    stream.expires_after(kStepLimit);
    co_await bhttp::async_read(stream, buffer, parser, use_awaitable);
    co_return parser.release();
}

Signal::Signal(const asio::any_io_executor& executor)
    : timer_(executor, asio::steady_timer::time_point::max()) {}

void Signal::raise() {
    raised_ = true;
    timer_.cancel();
}

asio::awaitable<void> Signal::wait() {
    if (raised_) co_return;
    timer_.expires_after(kStepLimit);
    co_await timer_.async_wait(asio::as_tuple(use_awaitable));
    if (!raised_) throw std::runtime_error("the signal was not raised in time");
}

} // namespace vyn::test
