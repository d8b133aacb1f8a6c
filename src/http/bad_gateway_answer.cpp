#include "http/bad_gateway_answer.hpp"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/trim.hpp>

namespace vyn::http {
namespace {

constexpr std::string_view kRestartingPage =
    "<!doctype html>\n"
    "<html><head><meta charset=\"utf-8\">"
    "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
    "<meta http-equiv=\"refresh\" content=\"2\">"
    "<title>VYN Invoice</title>"
    "<style>body{margin:0;min-height:100vh;display:grid;place-items:center;"
    "font:15px/1.5 -apple-system,\"Segoe UI\",Roboto,sans-serif;background:#082640;"
    "color:#fff;text-align:center}</style></head>"
    "<body><p>VYN Invoice is restarting&hellip;<br>This page reloads by itself.</p></body>"
    "</html>\n";

} // namespace

bool acceptsHtml(std::string_view accept) {
    while (!accept.empty()) {
        const auto comma = accept.find(',');
        std::string_view range = accept.substr(0, comma);
        range = range.substr(0, range.find(';')); // parameters (q=…) are not weighed
        if (boost::algorithm::iequals(boost::algorithm::trim_copy(std::string(range)), "text/html"))
            return true;
        if (comma == std::string_view::npos) break;
        accept.remove_prefix(comma + 1);
    }
    return false;
}

bhttp::response<bhttp::string_body> badGatewayAnswer(const bhttp::request_header<>& request) {
    bhttp::response<bhttp::string_body> answer{bhttp::status::bad_gateway, request.version()};
    const auto accept = request.find(bhttp::field::accept);
    if (request.method() != bhttp::verb::get || accept == request.end() ||
        !acceptsHtml(accept->value()))
        return answer;
    answer.set(bhttp::field::content_type, "text/html; charset=utf-8");
    // Never kept: the next load must go to the back-end again.
    answer.set(bhttp::field::cache_control, "no-store");
    answer.body() = std::string(kRestartingPage);
    return answer;
}

} // namespace vyn::http
