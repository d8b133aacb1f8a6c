#pragma once
// The request headers the front gate owns; the back-end trusts them.
#include <string_view>

namespace vyn::http {
inline constexpr std::string_view kLaunchHeader = "X-VYN-Launch";
inline constexpr std::string_view kLocalHeader = "X-VYN-Local";
inline constexpr std::string_view kKeyOkHeader = "X-VYN-Key-OK";
} // namespace vyn::http
