#pragma once
#include "http/beast.hpp"

namespace vyn::http {
// Whether a request comes from a page of another site and could change something:
// a method other than GET, HEAD or OPTIONS, or a WebSocket upgrade, whose Origin is
// not the request's own ("http://" and its Host; "null" included), or which has no
// Origin but is marked cross-site by the browser (Sec-Fetch-Site). Locality is the
// only credential of this computer's callers, so a page open in the user's browser
// must not borrow it. A link followed from another site (a plain GET) still passes.
// `upgrade`: the request asks to switch protocols (the parser knows it).
bool crossSiteRequest(const bhttp::request_header<>& header, bool upgrade);
} // namespace vyn::http
