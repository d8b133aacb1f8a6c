#pragma once
// What a request gets when the back-end cannot answer it (it is down, or being
// started again).
#include "http/beast.hpp"

namespace vyn::http {

// 502. A page load (a GET whose Accept names text/html) gets a small page that says
// the application is restarting and reloads itself every two seconds, so a window
// heals by itself once the back-end is back; every other request gets an empty body.
bhttp::response<bhttp::string_body> badGatewayAnswer(const bhttp::request_header<>& request);

// Whether an Accept value names the media type text/html (letter case ignored).
bool acceptsHtml(std::string_view accept);

} // namespace vyn::http
