#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vyn::http {

// The percent-decoded path of a request target (origin or absolute form);
// nullopt when the target is not a valid URL reference.
std::optional<std::string> decodedPath(std::string_view target);

} // namespace vyn::http
