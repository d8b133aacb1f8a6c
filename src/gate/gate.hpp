#pragma once
#include "http/exchange.hpp"
#include "http/route_table.hpp"

#include <memory>
#include <string_view>

namespace vyn {
// Builds the front gate for the back-end at `backendBaseURL` ("http://127.0.0.1:PORT").
// Called once per process, before the handler is served.
http::Handler gate(std::string_view backendBaseURL);

// The gate's router: after the checks every request meets (a foreign Host from
// this computer, a cross-site request, a target that is not a path), the
// launcher's own paths ("/__...") go to `routes`, a POST of the local password
// reset to `reset`, and everything else to `forward`.
http::Handler gateRouter(std::shared_ptr<const http::RouteTable> routes, http::Handler reset,
                         http::Handler forward);
} // namespace vyn
