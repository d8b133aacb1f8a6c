#include "http/route_table.hpp"

#include "http/answers.hpp"
#include "http/target_path.hpp"

namespace vyn::http {

void RouteTable::handle(std::string path, Handler handler) {
    routes_.insert_or_assign(std::move(path), std::move(handler));
}

asio::awaitable<void> RouteTable::serve(Exchange& ex) const {
    if (const auto path = decodedPath(ex.header().target())) {
        if (const auto route = routes_.find(*path); route != routes_.end()) {
            co_await route->second(ex);
            co_return;
        }
    }
    co_await writePlainError(ex, bhttp::status::not_found, "404 page not found");
}

} // namespace vyn::http
