#pragma once
#include "http/exchange.hpp"
#include "http/reverse_proxy.hpp"
#include "http/route_table.hpp"

#include <functional>
#include <memory>
#include <string_view>

namespace vyn {
// What the front gate hands on instead of forwarding: the gate knows where these
// requests go, the handlers that answer them are built above it (app/).
struct GateHandlers {
    // Answers a POST of the local password reset; an accepted request goes on through
    // `proxy`, the gate's own way to the back-end.
    std::function<asio::awaitable<void>(http::Exchange& ex, const http::ReverseProxy& proxy)>
        resetLocal;
    // Registers its routes on the launcher routes and may serve `router` elsewhere
    // (phone access serves it behind its pairing gate). Called last, once.
    std::function<void(http::RouteTable& routes, http::Handler router)> phoneAccess;
};

// Builds the front gate for the back-end at `backendBaseURL` ("http://127.0.0.1:PORT").
// Called once per process, before the handler is served. Without a reset handler the
// reset path goes to the back-end like any other.
http::Handler gate(std::string_view backendBaseURL, GateHandlers handlers);

// The gate's router: after the checks every request meets (a foreign Host from
// this computer, a cross-site request, a target that is not a path), the
// launcher's own paths ("/__...") go to `routes`, a POST of the local password
// reset to `reset`, and everything else to `forward`.
http::Handler gateRouter(std::shared_ptr<const http::RouteTable> routes, http::Handler reset,
                         http::Handler forward);
} // namespace vyn
