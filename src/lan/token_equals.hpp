#pragma once
#include <string_view>

namespace vyn {
// Whether a presented value equals the pairing token. The time taken does not
// depend on where the two differ; texts of different length never match.
bool tokenEquals(std::string_view presented, std::string_view token);
} // namespace vyn
