#include "http/cross_site.hpp"

#include "http/proxy_headers.hpp"

#include <string>

namespace vyn::http {
namespace {

bool canChangeSomething(const bhttp::request_header<>& header, bool upgrade) {
    switch (header.method()) {
    case bhttp::verb::get:
    case bhttp::verb::head:
    case bhttp::verb::options:
        return upgrade && http::asksForWebSocket(header);
    default:
        return true;
    }
}

bool ownOrigin(const bhttp::request_header<>& header) {
    if (header.count(bhttp::field::origin) != 1 || header.count(bhttp::field::host) != 1)
        return false;
    const auto host = header[bhttp::field::host];
    if (host.empty()) return false;
    std::string own = "http://";
    own.append(host.data(), host.size());
    return beast::iequals(header[bhttp::field::origin], own);
}

} // namespace

bool crossSiteRequest(const bhttp::request_header<>& header, bool upgrade) {
    if (!canChangeSomething(header, upgrade)) return false;
    if (header.count(bhttp::field::origin) != 0) return !ownOrigin(header);
    return beast::iequals(header["Sec-Fetch-Site"], "cross-site");
}

} // namespace vyn::http
