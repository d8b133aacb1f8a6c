#include "http/request_target.hpp"

#include <boost/url/parse.hpp>

#include <algorithm>

namespace vyn::http {
namespace {

bool controlOrBlank(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7f;
}

// The origin form is checked byte by byte rather than parsed strictly: browsers
// send characters such as '|' or '^' unescaped in a path or query.
bool acceptableOriginForm(std::string_view target) {
    return target.starts_with('/') && target.find('#') == std::string_view::npos &&
           std::none_of(target.begin(), target.end(), controlOrBlank);
}

} // namespace

bool acceptableTarget(bhttp::verb method, std::string_view target) {
    if (target == "*") return method == bhttp::verb::options;
    if (target.starts_with('/')) return acceptableOriginForm(target);
    // The absolute form: a fragment makes the parse fail.
    const auto url = boost::urls::parse_absolute_uri(target);
    if (!url || !url->has_authority()) return false;
    const auto scheme = url->scheme_id();
    if (scheme != boost::urls::scheme::http && scheme != boost::urls::scheme::https) return false;
    return std::none_of(target.begin(), target.end(), controlOrBlank);
}

} // namespace vyn::http
