#pragma once
// Serving one request to a handler over an in-memory pipe instead of a socket, so
// that routing and gates can be tested without ports.
#include "http/exchange.hpp"

#include <string>
#include <string_view>

namespace vyn::test {

struct PipeOutcome {
    bhttp::response<bhttp::string_body> answer; // as the client read it
    bool answered = false;                      // a whole answer arrived
    bool keepAlive = true;                      // the exchange left the connection usable
    http::RequestContext context;               // what the handlers left for each other
};

// Reads the header of `request` (raw bytes, body and all) from a pipe, hands the
// exchange to `handler` as coming from `peer` and reads back the answer.
PipeOutcome serveOverPipe(const http::Handler& handler, std::string_view request,
                          std::string_view peer = "127.0.0.1");

// A handler that answers 200 with `name` as its body, for telling which handler a
// router chose.
http::Handler answersWith(std::string name);

} // namespace vyn::test
