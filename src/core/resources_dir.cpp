#include "core/resources_dir.hpp"

#include "core/executable_path.hpp"
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace vyn {
namespace {

// A relative executable path means relative to where the process started, which
// is why the working directory is read before anything could change it.
const std::optional<std::string>& startWorkingDirectory() {
    static const std::optional<std::string> cwd = []() -> std::optional<std::string> {
        std::error_code ec;
        std::string dir = std::filesystem::current_path(ec).string();
        if (ec || dir.empty()) return std::nullopt;
        return dir;
    }();
    return cwd;
}

[[maybe_unused]] const auto& workingDirectoryReadAtStart = startWorkingDirectory();

std::string resolveLinks(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return path;
    return resolved;
}

} // namespace

std::string resourcesDirFrom(const std::string& executablePath,
                             const std::optional<std::string>& startCwd,
                             const std::optional<std::string>& resourcesEnv) {
    std::string path = executablePath;
    if (path.empty() || path.front() != '/') {
        if (path.rfind("./", 0) == 0) path.erase(0, 2);
        if (startCwd) path = *startCwd + "/" + path;
    }
    path = resolveLinks(path);
    if (resourcesEnv && !resourcesEnv->empty()) return *resourcesEnv;
    // X.app/Contents/MacOS/name -> X.app/Contents/Resources
    return (std::filesystem::path(path).parent_path() / "../Resources").lexically_normal().string();
}

std::string resourcesDir() {
    std::optional<std::string> fromEnv;
    if (const char* value = std::getenv("VYN_RESOURCES")) fromEnv = value;
    return resourcesDirFrom(executablePathAtStart(), startWorkingDirectory(), fromEnv);
}

} // namespace vyn
