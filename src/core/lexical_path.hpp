#pragma once
// Path text worked on lexically, without asking the file system.
#include <string>
#include <string_view>

namespace vyn {
// The shortest equivalent path: repeated slashes folded, "." elements dropped, each
// ".." removed with the element before it (and dropped at the root), no trailing
// slash; "." for an empty result.
std::string cleanPath(std::string_view path);
// `base` and `name` joined by one slash, cleaned. An empty side is left out.
std::string joinPath(std::string_view base, std::string_view name);
// The directory part of `path`, cleaned ("." when there is none).
std::string parentPath(std::string_view path);
// `path` itself when absolute, else the current working directory joined with it
// (the path unchanged when the working directory is unknown).
std::string absolutePath(std::string_view path);
// The current working directory, or an empty string when it is unknown.
std::string currentDirectory();
} // namespace vyn
