#pragma once
// The command-line options answered before anything starts.
#include <optional>
#include <string>

namespace vyn {
// The text that `--help` or `--version`, as the first argument, print on standard output;
// none for any other command line. Working it out touches nothing on disk.
std::optional<std::string> commandLineAnswer(int argc, char** argv);
} // namespace vyn
