#include "http/request_target.hpp"

#include <boost/url/parse.hpp>

namespace vyn::http {
namespace {

// The origin form is checked byte by byte rather than parsed strictly: browsers
// send characters such as '|' or '^' unescaped in a path or query. Control bytes
// and blanks never get here: the HTTP parser refuses them in a target.
bool acceptableOriginForm(std::string_view target) {
    return target.find('#') == std::string_view::npos;
}

} // namespace

bool acceptableTarget(bhttp::verb method, std::string_view target) {
    if (target == "*") return method == bhttp::verb::options;
    if (target.starts_with('/')) return acceptableOriginForm(target);
    // The absolute form: a fragment makes the parse fail.
    const auto url = boost::urls::parse_absolute_uri(target);
    if (!url || !url->has_authority()) return false;
    const auto scheme = url->scheme_id();
    return scheme == boost::urls::scheme::http || scheme == boost::urls::scheme::https;
}

} // namespace vyn::http
