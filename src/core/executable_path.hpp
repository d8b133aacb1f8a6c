#pragma once
#include <string>

namespace vyn {
// The running executable's path as the operating system reports it, read once at
// process start (it may be relative on some systems); empty when unavailable.
const std::string& executablePathAtStart();
} // namespace vyn
