#include "http/json_error.hpp"

#include "base/html_safe_json.hpp"
#include "http/answers.hpp"

#include <boost/json/object.hpp>

namespace vyn::http {

std::string jsonErrorBody(std::string_view message) {
    boost::json::object body;
    body["error"] = message;
    return base::htmlSafeJson(body) + "\n";
}

asio::awaitable<void> jsonError(http::Exchange& ex, unsigned status, std::string_view message) {
    bhttp::response<bhttp::string_body> res{static_cast<bhttp::status>(status),
                                            ex.header().version()};
    res.set(bhttp::field::content_type, "application/json");
    res.body() = jsonErrorBody(message);
    co_await http::writeAnswer(ex, std::move(res));
}

} // namespace vyn::http
