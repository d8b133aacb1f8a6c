#pragma once
// A reverse proxy under test on its own event loop threads, in front of a back-end
// that the test plays itself on the test's loop, so the test sees exactly what the
// back-end received and decides what it answers.
#include "http/io_threads.hpp"
#include "http/reverse_proxy.hpp"
#include "http/server.hpp"
#include "support/http_test_io.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vyn::test {

class ProxyFixture : public ::testing::Test {
  protected:
    void startProxy(http::Director director = {}, std::optional<tcp::endpoint> target = {}) {
        proxy = std::make_unique<http::ReverseProxy>(target.value_or(backend.endpoint()),
                                                     std::move(director));
        tcp::acceptor acceptor(threads.context(),
                               tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0));
        http::Handler serve = [p = proxy.get()](http::Exchange& ex) { return p->serve(ex); };
        if (handler)
            serve = [p = proxy.get(), h = handler](http::Exchange& ex) { return h(ex, *p); };
        server = std::make_unique<http::Server>(
            std::move(acceptor), std::move(serve),
            http::ServerOptions{.loops = oneLoop ? std::vector{threads.executors().front()}
                                                 : threads.executors()});
        server->start();
    }
    tcp::endpoint proxyAddress() const { return server->localEndpoint(); }
    void run(asio::awaitable<void> task) { runTask(io, std::move(task)); }

    // Set before startProxy: every connection on the first loop. Back-end
    // connections are pooled per loop.
    bool oneLoop = false;
    // Set before startProxy: what the server runs in place of the bare proxy.
    std::function<asio::awaitable<void>(http::Exchange&, const http::ReverseProxy&)> handler;

    // Destroyed in reverse order: the server first, then the proxy's threads, and
    // only then the proxy that their connections use.
    asio::io_context io;
    TestListener backend{io.get_executor()};
    std::unique_ptr<http::ReverseProxy> proxy;
    http::IoThreads threads{2}; // as the launcher runs it: connections over two loops
    std::unique_ptr<http::Server> server;
};

// A request from the test's client, sent to the proxy as it is written here.
inline std::string rawGet(std::string_view target, std::string_view extraHeaders = {}) {
    return "GET " + std::string(target) + " HTTP/1.1\r\nHost: app.test\r\n" +
           std::string(extraHeaders) + "\r\n";
}

// A whole answer from the back-end, as it is written here.
inline constexpr const char* kOk = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

} // namespace vyn::test
