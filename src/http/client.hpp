#pragma once
// A small HTTP/1.1 client for the launcher's own checks (instance probe,
// readiness wait): one total time limit covers connect, redirects and body.
#include "http/beast.hpp"

#include <boost/system/result.hpp>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace vyn::http {

struct ClientRequest {
    std::string url; // http://host:port/path?query
    std::vector<std::pair<std::string, std::string>> headers;
    std::chrono::steady_clock::duration timeLimit = std::chrono::milliseconds(1500);
    std::size_t maxBodyBytes = 16; // the body is cut after this many bytes
    int maxRedirects = 10;
};

struct ClientResponse {
    unsigned status = 0;
    bhttp::fields headers;
    std::string body; // at most maxBodyBytes
};

// Blocking form for the start-up thread; runs its own event loop.
boost::system::result<ClientResponse> fetch(const ClientRequest& request);

// Asynchronous form, for callers already on an event loop.
asio::awaitable<boost::system::result<ClientResponse>> asyncFetch(ClientRequest request);

} // namespace vyn::http
