#pragma once
// Where the user folder is, without creating anything: what userDir() creates, and what
// --help names.
#include <string>

namespace vyn {
// VYN_USERDIR when it is set and not empty, unchanged; otherwise the platform's folder for
// per-user application data joined with "VYN Invoice".
std::string userDirPath();
} // namespace vyn
