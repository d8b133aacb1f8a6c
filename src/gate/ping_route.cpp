#include "gate/ping_route.hpp"

#include "http/answers.hpp"

namespace vyn {

asio::awaitable<void> ping(http::Exchange& ex) {
    bhttp::response<bhttp::string_body> res{bhttp::status::ok, ex.header().version()};
    res.set(bhttp::field::content_type, "text/plain; charset=utf-8");
    res.body() = "vyn-invoice";
    co_await http::writeAnswer(ex, std::move(res));
}

} // namespace vyn
