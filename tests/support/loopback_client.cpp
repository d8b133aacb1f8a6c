#include "support/loopback_client.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vyn::test {
namespace {

const asio::ip::address kLoopback = asio::ip::make_address_v4("127.0.0.1");

} // namespace

struct LoopbackConnection::State {
    asio::io_context context;
    beast::tcp_stream stream{context};
    beast::flat_buffer buffer;
    std::chrono::milliseconds limit{};
    bool lastWasHead = false;

    // Runs one asynchronous operation to its end under the time limit.
    template <class Start> error_code run(Start start) {
        stream.expires_after(limit);
        error_code result = asio::error::timed_out;
        start([&result](error_code ec, auto&&...) { result = ec; });
        context.restart();
        context.run();
        return result;
    }
};

Request makeRequest(bhttp::verb method, std::string target, unsigned short port) {
    Request request{method, target, 11};
    request.set(bhttp::field::host, "127.0.0.1:" + std::to_string(port));
    return request;
}

std::unique_ptr<ResponseParser> makeParser() {
    auto parser = std::make_unique<ResponseParser>();
    parser->body_limit(boost::none);
    return parser;
}

LoopbackConnection::LoopbackConnection(std::unique_ptr<State> state) : state_(std::move(state)) {}
LoopbackConnection::LoopbackConnection(LoopbackConnection&&) noexcept = default;
LoopbackConnection::~LoopbackConnection() = default;

boost::system::result<LoopbackConnection>
LoopbackConnection::open(unsigned short port, std::chrono::milliseconds limit) {
    auto state = std::make_unique<State>();
    state->limit = limit;
    const tcp::endpoint target{kLoopback, port};
    if (const auto ec = state->run(
            [&](auto handler) { state->stream.async_connect(target, std::move(handler)); }))
        return ec;
    return LoopbackConnection(std::move(state));
}

error_code LoopbackConnection::send(const Request& request) {
    state_->lastWasHead = request.method() == bhttp::verb::head;
    return state_->run(
        [&](auto handler) { bhttp::async_write(state_->stream, request, std::move(handler)); });
}

error_code LoopbackConnection::sendChunked(bhttp::request<bhttp::empty_body> header,
                                           std::string_view body, std::size_t piece) {
    state_->lastWasHead = false;
    header.chunked(true);
    bhttp::request_serializer<bhttp::empty_body> serializer{header};
    if (const auto ec = state_->run([&](auto handler) {
            bhttp::async_write_header(state_->stream, serializer, std::move(handler));
        }))
        return ec;
    for (std::size_t at = 0; at < body.size(); at += piece) {
        const auto part = body.substr(at, piece);
        if (const auto ec = state_->run([&](auto handler) {
                asio::async_write(state_->stream,
                                  bhttp::make_chunk(asio::buffer(part.data(), part.size())),
                                  std::move(handler));
            }))
            return ec;
    }
    return state_->run([&](auto handler) {
        asio::async_write(state_->stream, bhttp::make_chunk_last(), std::move(handler));
    });
}

error_code LoopbackConnection::sendRaw(std::string_view bytes) {
    state_->lastWasHead = bytes.starts_with("HEAD ");
    return state_->run([&](auto handler) {
        asio::async_write(state_->stream, asio::buffer(bytes.data(), bytes.size()),
                          std::move(handler));
    });
}

boost::system::result<Response> LoopbackConnection::receive() {
    auto parser = makeParser();
    parser->skip(state_->lastWasHead);
    if (const auto ec = state_->run([&](auto handler) {
            bhttp::async_read(state_->stream, state_->buffer, *parser, std::move(handler));
        }))
        return ec;
    return parser->release();
}

error_code LoopbackConnection::receiveHeader(ResponseParser& parser) {
    return state_->run([&](auto handler) {
        bhttp::async_read_header(state_->stream, state_->buffer, parser, std::move(handler));
    });
}

error_code LoopbackConnection::receiveSome(ResponseParser& parser) {
    return state_->run([&](auto handler) {
        bhttp::async_read_some(state_->stream, state_->buffer, parser, std::move(handler));
    });
}

error_code LoopbackConnection::awaitClose() {
    const auto deadline = std::chrono::steady_clock::now() + state_->limit;
    while (std::chrono::steady_clock::now() < deadline) {
        state_->buffer.clear();
        const auto ec = state_->run([&](auto handler) {
            state_->stream.async_read_some(state_->buffer.prepare(4096), std::move(handler));
        });
        if (ec == asio::error::eof) return {};
        if (ec) return ec;
    }
    return asio::error::timed_out;
}

boost::system::result<std::string> LoopbackConnection::receiveRawSome() {
    if (state_->buffer.size() == 0) {
        std::size_t got = 0;
        const auto ec = state_->run([&](auto handler) {
            state_->stream.async_read_some(
                state_->buffer.prepare(65536),
                [&got, handler = std::move(handler)](error_code ec, std::size_t n) mutable {
                    got = n;
                    handler(ec, n);
                });
        });
        state_->buffer.commit(got);
        if (ec) return ec;
    }
    std::string bytes = beast::buffers_to_string(state_->buffer.data());
    state_->buffer.consume(state_->buffer.size());
    return bytes;
}

boost::system::result<Response> fetch(unsigned short port, Request request) {
    request.prepare_payload();
    auto connection = LoopbackConnection::open(port);
    if (!connection) return connection.error();
    if (const auto ec = connection->send(request)) return ec;
    return connection->receive();
}

bool refusesConnections(unsigned short port) {
    auto connection = LoopbackConnection::open(port, std::chrono::milliseconds(2000));
    return !connection && connection.error() == asio::error::connection_refused;
}

ReservedPort::ReservedPort() {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    socklen_t size = sizeof address;
    if (socket_ < 0 || ::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ADD_FAILURE() << "cannot reserve a port: " << std::strerror(errno);
        return;
    }
    port_ = ntohs(address.sin_port);
}

ReservedPort::~ReservedPort() {
    if (socket_ >= 0) ::close(socket_);
}

} // namespace vyn::test
