#include "core/backend_launch.hpp"

#include "core/token.hpp"

#include <unistd.h>

#include <filesystem>
#include <string_view>
#include <unordered_map>

namespace vyn {
namespace {

// `path` against the working directory, or as it is when that is unknown.
std::filesystem::path absolutePath(const std::string& path) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    return ec ? std::filesystem::path(path) : absolute;
}

std::string_view nameOf(const std::string& entry) {
    return std::string_view(entry).substr(0, entry.find('='));
}

} // namespace

BackendFiles backendFiles(const std::string& resources) {
    const std::filesystem::path root = absolutePath(resources);
    BackendFiles files;
    files.interpreter = (root / "python/bin/python3").lexically_normal().string();
    files.appFolder = (root / "app").lexically_normal().string();
    files.script = (root / "app/run.py").lexically_normal().string();
    return files;
}

std::vector<std::string> backendArguments(const BackendFiles& files, int port) {
    return {files.interpreter,   "-B", "-E", "-s", files.script, "--host", "127.0.0.1", "--port",
            std::to_string(port)};
}

std::vector<std::string> mergeEnvironment(const std::vector<std::string>& inherited,
                                          const std::vector<std::string>& entries) {
    std::vector<std::string> all = inherited;
    all.insert(all.end(), entries.begin(), entries.end());
    // Only the last occurrence of each name is kept, where it stands.
    std::unordered_map<std::string_view, std::size_t> last;
    for (std::size_t i = 0; i < all.size(); ++i)
        last[nameOf(all[i])] = i;
    std::vector<std::string> merged;
    merged.reserve(last.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (last[nameOf(all[i])] == i) merged.push_back(all[i]);
    }
    return merged;
}

std::vector<std::string> backendEntries(const std::string& userFolder, std::int64_t publicPort) {
    const std::string port = std::to_string(publicPort);
    return {
        // Absolute even for a relative user folder: the back-end runs elsewhere.
        "VYN_DB=" + (absolutePath(userFolder) / "facturare.db").lexically_normal().string(),
        "VYN_PARENT_PID=" + std::to_string(::getpid()),
        "VYN_LAUNCH_TOKEN=" + launchToken(),
        "VYN_COOKIE_PORT=" + port,
        "VYN_BASE_URL=http://localhost:" + port,
        "PYTHONDONTWRITEBYTECODE=1",
        "PYTHONUTF8=1",
        "PYTHONIOENCODING=utf-8",
    };
}

} // namespace vyn
