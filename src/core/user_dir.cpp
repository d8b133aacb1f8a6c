#include "core/user_dir.hpp"

#include "core/user_dir_location.hpp"

#include <sys/stat.h>

#include <filesystem>

namespace vyn {
namespace {

// mkdir -p, where the user folder itself, which holds the database, the journal and
// the pairing settings, is made 0700 in one step so that it is never open to others.
// A folder that exists keeps its mode. Failures are ignored: whoever then uses the
// folder meets the error and handles it.
void makeDirectories(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    ::mkdir(path.c_str(), 0700);
}

} // namespace

std::string userDir() {
    const std::string dir = userDirPath();
    makeDirectories(dir);
    return dir;
}

std::string userFile(const std::string& name) {
    return (std::filesystem::path(userDir()) / name).lexically_normal().string();
}

} // namespace vyn
