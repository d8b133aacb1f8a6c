#include "core/user_dir.hpp"

#include "core/lexical_path.hpp"
#include "core/user_dir_location.hpp"

#include <sys/stat.h>

namespace vyn {
namespace {

// mkdir -p: 0755 for the folders above, 0700 for the user folder itself, which
// holds the database, the journal and the pairing settings. A folder that exists
// keeps its mode. Failures are ignored: whoever then uses the folder meets the
// error and handles it.
void makeDirectories(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    }
    ::mkdir(path.c_str(), 0700);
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
