// The executable's path as the loader reports it on macOS (possibly relative).
#include "core/executable_path.hpp"

#include <mach-o/dyld.h>

#include <cstdint>

namespace vyn {
namespace {

std::string askLoader() {
    std::uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size); // reports the size needed
    std::string buffer(size + 1, '\0');
    if (_NSGetExecutablePath(buffer.data(), &size) != 0) return {};
    buffer.resize(buffer.find('\0'));
    return buffer;
}

} // namespace

const std::string& executablePathAtStart() {
    static const std::string path = askLoader();
    return path;
}

namespace {
[[maybe_unused]] const std::string& executablePathReadAtStart = executablePathAtStart();
}

} // namespace vyn
