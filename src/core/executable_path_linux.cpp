// The executable's path from /proc on Linux.
#include "core/executable_path.hpp"

#include <unistd.h>

namespace vyn {
namespace {

std::string readExecutableLink() {
    std::string buffer(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return {};
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
}

} // namespace

const std::string& executablePathAtStart() {
    static const std::string path = readExecutableLink();
    return path;
}

namespace {
[[maybe_unused]] const std::string& executablePathReadAtStart = executablePathAtStart();
}

} // namespace vyn
