#pragma once
#include <string_view>

namespace vyn {
// Whether a Host header value names this computer the way our own window and the
// user's browser do: 127.0.0.1, localhost or [::1], with any port or none. A page
// elsewhere that rebinds its own name to 127.0.0.1 still sends that name, so
// refusing other names keeps such pages from using the application.
bool hostNamesThisComputer(std::string_view host);
} // namespace vyn
