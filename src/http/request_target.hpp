#pragma once
#include "http/beast.hpp"

#include <string_view>

namespace vyn::http {

// Whether a request target is one that every rule downstream reads the same way as
// the back-end does: the origin form, a path and an optional query (no "#"); the
// absolute form of an http or https URL, which
// the proxy turns into the origin form; "*" only for OPTIONS.
bool acceptableTarget(bhttp::verb method, std::string_view target);

} // namespace vyn::http
