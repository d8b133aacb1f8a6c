#pragma once
// Coroutine helpers for the HTTP layer's tests: a loop that runs a test's client
// and back-end side by side on the test's own thread, and small bounded socket
// steps. Every wait ends within kStepLimit; a step that fails throws, which fails
// the test.
#include "http/beast.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vyn::test {

inline constexpr std::chrono::seconds kStepLimit{10};

// Runs `task` on `io` until it ends and returns its value; a task that has not ended
// after `limit` fails the test.
template <class T>
T runTask(asio::io_context& io, asio::awaitable<T> task,
          std::chrono::steady_clock::duration limit = std::chrono::seconds(30)) {
    std::optional<T> value;
    std::exception_ptr failure;
    bool done = false;
    asio::co_spawn(io, std::move(task), [&](std::exception_ptr e, T v) {
        failure = e;
        if (!e) value = std::move(v);
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + limit;
    io.restart();
    while (!done && std::chrono::steady_clock::now() < deadline)
        io.run_one_until(deadline);
    if (!done) {
        ADD_FAILURE() << "the test task did not finish in time";
        throw std::runtime_error("test task timed out");
    }
    if (failure) std::rethrow_exception(failure);
    return std::move(*value);
}

void runTask(asio::io_context& io, asio::awaitable<void> task,
             std::chrono::steady_clock::duration limit = std::chrono::seconds(30));

// A listening socket on 127.0.0.1 with a port of the system's choice.
class TestListener {
  public:
    explicit TestListener(const asio::any_io_executor& executor);
    tcp::endpoint endpoint() const { return endpoint_; }
    unsigned short port() const { return endpoint_.port(); }
    asio::awaitable<beast::tcp_stream> accept();
    int acceptedCount() const { return accepted_; }
    // Stops listening: later connections are refused.
    void close();

  private:
    tcp::acceptor acceptor_;
    tcp::endpoint endpoint_;
    int accepted_ = 0;
};

asio::awaitable<beast::tcp_stream> connectTo(tcp::endpoint endpoint);
// Takes the bytes by value: the coroutine keeps its own copy across the wait.
asio::awaitable<void> sendRaw(beast::tcp_stream& stream, std::string bytes);
// What arrives next, from the buffer first; empty at end of stream.
asio::awaitable<std::string> receiveSome(beast::tcp_stream& stream, beast::flat_buffer& buffer);
// Exactly `n` bytes, from the buffer first.
asio::awaitable<std::string> receiveExactly(beast::tcp_stream& stream, beast::flat_buffer& buffer,
                                            std::size_t n);
// Reads and drops input until the peer closes; true on a close, false when bytes came
// or the wait ran out.
asio::awaitable<bool> peerCloses(beast::tcp_stream& stream, beast::flat_buffer& buffer);

asio::awaitable<bhttp::request<bhttp::string_body>> receiveRequest(beast::tcp_stream& stream,
                                                                   beast::flat_buffer& buffer);
// One whole answer; `head` for an answer to HEAD.
asio::awaitable<bhttp::response<bhttp::string_body>>
receiveResponse(beast::tcp_stream& stream, beast::flat_buffer& buffer, bool head = false);

// A one-shot signal between two coroutines of the same loop.
class Signal {
  public:
    explicit Signal(const asio::any_io_executor& executor);
    void raise();
    asio::awaitable<void> wait(); // throws when it is not raised within kStepLimit

  private:
    asio::steady_timer timer_;
    bool raised_ = false;
};

} // namespace vyn::test
