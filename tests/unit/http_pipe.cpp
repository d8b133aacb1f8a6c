#include "http_pipe.hpp"

#include "http/answers.hpp"
#include "http/field_limited_parser.hpp"

#include <boost/beast/_experimental/test/stream.hpp>

#include <exception>

namespace vyn::test {
namespace {

class PipeEnd : public http::ByteStream {
  public:
    explicit PipeEnd(beast::test::stream& stream) : stream_(stream) {}
    asio::any_io_executor executor() override { return stream_.get_executor(); }
    void readSome(asio::mutable_buffer into, Completion done) override {
        stream_.async_read_some(into, std::move(done));
    }
    void writeSome(asio::const_buffer from, Completion done) override {
        stream_.async_write_some(from, std::move(done));
    }

  private:
    beast::test::stream& stream_;
};

} // namespace

PipeOutcome serveOverPipe(const http::Handler& handler, std::string_view request,
                          std::string_view peer) {
    asio::io_context io;
    beast::test::stream server{io};
    beast::test::stream client{io};
    server.connect(client);
    server.append(request);
    // The client has sent everything; its reads still get what the server writes.
    server.close_remote();

    PipeOutcome outcome;
    beast::flat_buffer buffer;
    http::RequestParser parser;
    parser.body_limit(boost::none);
    boost::system::error_code ec;
    bhttp::read_header(server, buffer, parser, ec);
    if (ec) throw boost::system::system_error(ec);

    PipeEnd end{server};
    http::Exchange ex{.stream = http::ExchangeStream{end},
                      .buffer = buffer,
                      .parser = parser,
                      .remote = tcp::endpoint(asio::ip::make_address(peer), 50123),
                      .context = {},
                      .bodyRead = std::nullopt,
                      .keepAlive = true,
                      .bodyProgress = {},
                      .headerFieldCount = static_cast<std::size_t>(
                          std::distance(parser.get().begin(), parser.get().end()))};
    std::exception_ptr failure;
    asio::co_spawn(io, handler(ex), [&](std::exception_ptr e) { failure = e; });
    io.run();
    if (failure) std::rethrow_exception(failure);
    outcome.keepAlive = ex.keepAlive && parser.keep_alive();
    outcome.context = ex.context;

    beast::flat_buffer answerBuffer;
    bhttp::response_parser<bhttp::string_body> answerParser;
    answerParser.skip(parser.get().method() == bhttp::verb::head);
    bhttp::read(client, answerBuffer, answerParser, ec);
    outcome.answered = !ec;
    if (outcome.answered) outcome.answer = answerParser.release();
    return outcome;
}

namespace {

asio::awaitable<void> answerNamed(http::Exchange& ex, std::string name) {
    bhttp::response<bhttp::string_body> answer{bhttp::status::ok, ex.header().version()};
    answer.body() = std::move(name);
    co_await http::writeAnswer(ex, std::move(answer));
}

} // namespace

http::Handler answersWith(std::string name) {
    return [name = std::move(name)](http::Exchange& ex) { return answerNamed(ex, name); };
}

} // namespace vyn::test
