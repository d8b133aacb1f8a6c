#pragma once
#include <optional>
#include <string>

namespace vyn {
// The bundle's Resources folder (VYN_RESOURCES overrides it).
std::string resourcesDir();
// The pure part: from the executable's path as reported at start, the working
// directory at start (if known) and the VYN_RESOURCES value.
std::string resourcesDirFrom(const std::string& executablePath,
                             const std::optional<std::string>& startCwd,
                             const std::optional<std::string>& resourcesEnv);
} // namespace vyn
