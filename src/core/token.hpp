#pragma once
#include <string>

namespace vyn {
// 32 lower-case hex characters from 16 bytes of the system's secure random source.
// Ends the process if the source fails: no token is ever made from less.
std::string newToken();
// The launch token, made once at process start and never changed.
const std::string& launchToken();
} // namespace vyn
