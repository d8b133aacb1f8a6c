#pragma once
#include "http/reverse_proxy.hpp"

#include <string_view>

namespace vyn {
// Whether a client's header name would be read as one of the stamps: the same
// name once letter case is ignored and '_' is read as '-'.
bool nameLooksLikeStamp(std::string_view name);

// Stamps the outgoing copy of a forwarded request: the launch token always, the
// locality only for callers on this computer, the key flag only when the password
// reset vouched for the request. Whatever the client sent under these names is gone.
void director(http::OutgoingFields& outgoing, const http::Exchange& incoming);
} // namespace vyn
