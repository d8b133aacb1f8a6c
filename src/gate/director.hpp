#pragma once
#include "http/exchange.hpp"

namespace vyn {
// Stamps the outgoing copy of a forwarded request: the launch token always, the
// locality only for callers on this computer, the key flag only when the password
// reset vouched for the request. Whatever the client sent under these names is gone.
void director(bhttp::request_header<>& outgoing, const http::Exchange& incoming);
} // namespace vyn
