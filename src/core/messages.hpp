#pragma once
#include <string>
#include <string_view>

namespace vyn {
// The launcher's user-facing texts by id. Only ids of the table are looked up.
std::string_view message(std::string_view id);
// A text whose "%s" is filled with `arg`.
std::string message(std::string_view id, std::string_view arg);
} // namespace vyn
