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
#include <string_view>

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

struct Router {
    std::shared_ptr<const http::RouteTable> routes;
    http::Handler reset;
    http::Handler forward;

    // Not a coroutine: it picks the handler and hands back that handler's own
    // work, which spares a frame and a resumption on every request.
    asio::awaitable<void> route(http::Exchange& ex) const {
        const auto host = ex.header()[bhttp::field::host];
        if (http::isLoopback(ex) && ex.header().count(bhttp::field::host) != 0 &&
            !hostNamesThisComputer(host)) {
            ex.keepAlive = false;
            return http::writePlainError(ex, bhttp::status::forbidden, "Forbidden");
        }
        if (http::crossSiteRequest(ex.header(), ex.parser.upgrade()))
            return http::writePlainError(ex, bhttp::status::forbidden, "Forbidden");
        const auto path = http::decodedPath(ex.header().target());
        if (!path) {
            ex.keepAlive = false;
            return http::writePlainError(ex, bhttp::status::bad_request, "Bad Request");
        }
        if (path->starts_with("/__")) return routes->serve(ex);
        if (*path == kResetPath && ex.header().method() == bhttp::verb::post && reset)
            return reset(ex);
        return forward(ex);
    }
};

} // namespace

http::Handler gateRouter(std::shared_ptr<const http::RouteTable> routes, http::Handler reset,
                         http::Handler forward) {
    auto router = std::make_shared<const Router>(
        Router{std::move(routes), std::move(reset), std::move(forward)});
    return [router](http::Exchange& ex) { return router->route(ex); };
}

http::Handler gate(std::string_view backendBaseURL, GateHandlers handlers) {
    const auto proxy =
        std::make_shared<const http::ReverseProxy>(endpointOf(backendBaseURL), director);
    const auto routes = std::make_shared<http::RouteTable>();
    routes->handle("/__ping", ping);
    http::Handler reset;
    if (handlers.resetLocal)
        reset = [proxy, resetLocal = std::move(handlers.resetLocal)](http::Exchange& ex) {
            return resetLocal(ex, *proxy);
        };
    auto router = gateRouter(routes, std::move(reset),
                             [proxy](http::Exchange& ex) { return proxy->serve(ex); });
    // Last: phone access registers /__lan and serves this same router behind its
    // pairing gate.
    if (handlers.phoneAccess) handlers.phoneAccess(*routes, router);
    return router;
}

} // namespace vyn
