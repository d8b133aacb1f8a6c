#pragma once
#include <string>
#include <string_view>

namespace vyn {
// The key a reset request offers: the text of the body's member "key", its name
// matched without regard to case, the last such member winning. Empty when the body
// is not a JSON object, has no such member, or its value is not text.
std::string offeredKey(std::string_view body);
} // namespace vyn
