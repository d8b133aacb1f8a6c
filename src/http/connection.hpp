#pragma once
// One accepted connection of the server, served until it closes.
#include "http/open_connections.hpp"
#include "http/server.hpp"

#include <memory>

namespace vyn::http {

struct ConnectionSettings {
    Handler handler;
    ServerOptions options;
};

// Reads each request's header within the header time limit, hands the exchange to
// the handler and keeps the connection for the next request when it can.
// Malformed requests get 400, oversized headers 431, and the connection closes.
// `record`, when there is one, learns when the connection waits for a request and
// when it serves one, and may end it.
asio::awaitable<void> serveConnection(tcp::socket socket,
                                      std::shared_ptr<const ConnectionSettings> settings,
                                      std::shared_ptr<ConnectionRecord> record = nullptr);

} // namespace vyn::http
