#include "gate/gate.hpp"

#include "gate/director.hpp"
#include "gate/host_guard.hpp"
#include "gate/ping_route.hpp"
#include "http/answers.hpp"
#include "http/cross_site.hpp"
#include "http/is_loopback.hpp"
#include "http/reverse_proxy.hpp"
#include "http/route_table.hpp"
#include "http/target_path.hpp"

#include <boost/url/parse.hpp>

#include <memory>

namespace vyn {
namespace {

constexpr std::string_view kResetPath = "/api/password/reset-local";

tcp::endpoint endpointOf(std::string_view baseURL) {
    // The base address is made by the launcher itself from a port it chose.
    tcp::endpoint target{asio::ip::make_address_v4("127.0.0.1"), 80};
    if (auto url = boost::urls::parse_absolute_uri(baseURL); url && url->has_port())
        target.port(url->port_number());
    return target;
}

struct Gate {
    http::ReverseProxy proxy;
    http::RouteTable routes;
    GateHandlers handlers;

    asio::awaitable<void> route(http::Exchange& ex) const {
        const auto host = ex.header()[bhttp::field::host];
        if (http::isLoopback(ex) && ex.header().count(bhttp::field::host) != 0 &&
            !hostNamesThisComputer(host)) {
            ex.keepAlive = false;
            co_await http::writePlainError(ex, bhttp::status::forbidden, "Forbidden");
            co_return;
        }
        if (http::crossSiteRequest(ex.header(), ex.parser.upgrade())) {
            co_await http::writePlainError(ex, bhttp::status::forbidden, "Forbidden");
            co_return;
        }
        const auto path = http::decodedPath(ex.header().target());
        if (!path) {
            ex.keepAlive = false;
            co_await http::writePlainError(ex, bhttp::status::bad_request, "Bad Request");
            co_return;
        }
        if (path->starts_with("/__")) {
            co_await routes.serve(ex);
        } else if (*path == kResetPath && ex.header().method() == bhttp::verb::post &&
                   handlers.resetLocal) {
            co_await handlers.resetLocal(ex, proxy);
        } else {
            co_await proxy.serve(ex);
        }
    }
};

} // namespace

http::Handler gate(std::string_view backendBaseURL, GateHandlers handlers) {
    auto g = std::make_shared<Gate>(Gate{
        http::ReverseProxy{endpointOf(backendBaseURL), director},
        http::RouteTable{},
        std::move(handlers),
    });
    g->routes.handle("/__ping", ping);
    http::Handler router = [g](http::Exchange& ex) { return g->route(ex); };
    // Last: phone access registers /__lan and serves this same router behind its
    // pairing gate.
    if (g->handlers.phoneAccess) g->handlers.phoneAccess(g->routes, router);
    return router;
}

} // namespace vyn
