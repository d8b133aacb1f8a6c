#pragma once
#include <string>

namespace vyn {
// The per-user data folder, worked out anew on every call and created when possible.
std::string userDir();
// userDir() joined with a file name.
std::string userFile(const std::string& name);
} // namespace vyn
