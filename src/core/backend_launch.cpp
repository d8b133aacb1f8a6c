#include "core/backend_launch.hpp"

#include "core/lexical_path.hpp"
#include "core/token.hpp"

#include <unistd.h>

#include <string_view>
#include <unordered_map>

namespace vyn {
namespace {

std::string_view nameOf(const std::string& entry) {
    return std::string_view(entry).substr(0, entry.find('='));
}

} // namespace

BackendFiles backendFiles(const std::string& resources) {
    const std::string root = absolutePath(resources);
    BackendFiles files;
    files.interpreter = joinPath(root, "python/bin/python3");
    files.appFolder = joinPath(root, "app");
    files.script = joinPath(files.appFolder, "run.py");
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
        "VYN_DB=" + absolutePath(joinPath(userFolder, "facturare.db")),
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
