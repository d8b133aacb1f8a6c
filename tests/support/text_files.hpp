#pragma once
// Reading the launcher's files (journal, server.log) and splitting them in lines.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vyn::test {
// The whole file; empty when it can't be read.
std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, std::string_view text);
// The lines of `text`, without their line feeds; a last line without one counts.
std::vector<std::string> linesOf(std::string_view text);
// How many times `part` occurs in `text`, overlapping occurrences included.
std::size_t countOf(std::string_view text, std::string_view part);
} // namespace vyn::test
