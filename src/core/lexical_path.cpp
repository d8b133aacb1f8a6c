#include "core/lexical_path.hpp"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace vyn {

std::string cleanPath(std::string_view path) {
    const bool rooted = !path.empty() && path.front() == '/';
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!rooted) {
                parts.push_back(part);
            }
            continue;
        }
        parts.push_back(part);
    }
    std::string out = rooted ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += '/';
        out += parts[i];
    }
    return out.empty() ? "." : out;
}

std::string joinPath(std::string_view base, std::string_view name) {
    if (base.empty()) return name.empty() ? std::string() : cleanPath(name);
    if (name.empty()) return cleanPath(base);
    std::string joined(base);
    joined += '/';
    joined += name;
    return cleanPath(joined);
}

std::string parentPath(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    return cleanPath(path.substr(0, slash + 1));
}

std::string currentDirectory() {
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            buffer.resize(buffer.find('\0'));
            return buffer;
        }
        if (errno != ERANGE || buffer.size() > (1u << 20)) return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::string absolutePath(std::string_view path) {
    if (!path.empty() && path.front() == '/') return cleanPath(path);
    const std::string cwd = currentDirectory();
    if (cwd.empty()) return std::string(path);
    return joinPath(cwd, path);
}

} // namespace vyn
