#include "core/user_dir.hpp"

#include "core/lexical_path.hpp"
#include "core/user_dir_location.hpp"

#include <sys/stat.h>

namespace vyn {
namespace {

// mkdir -p with 0755 for every directory made. Failures are ignored: whoever
// then uses the folder meets the error and handles it.
void makeDirectories(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    }
    ::mkdir(path.c_str(), 0755);
}

} // namespace

std::string userDir() {
    const std::string dir = userDirPath();
    makeDirectories(dir);
    return dir;
}

std::string userFile(const std::string& name) {
    return joinPath(userDir(), name);
}

} // namespace vyn
