#pragma once
#include <optional>
#include <string>
#include <vector>

namespace vyn {

// Runs the program at the absolute path argv[0] with the arguments that follow,
// without a shell, and returns what it wrote to standard output (at most 64 KiB)
// when it ends successfully; nullopt when it cannot be started or fails.
// Blocks until the program ends.
std::optional<std::string> programOutput(const std::vector<std::string>& argv);

} // namespace vyn
