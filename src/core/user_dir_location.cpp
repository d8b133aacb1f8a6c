#include "core/user_dir_location.hpp"

#include <cstdlib>
#include <filesystem>

namespace vyn {
namespace {

const char* nonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return (value != nullptr && *value != '\0') ? value : nullptr;
}

// The folder each user's application data goes in, by the platform's own convention.
std::string perUserDataFolder() {
#if defined(__APPLE__)
    if (const char* home = nonEmptyEnv("HOME"))
        return std::string(home) + "/Library/Application Support";
#else
    // The XDG base directory rule: a relative XDG_DATA_HOME is invalid and is ignored.
    if (const char* dataHome = nonEmptyEnv("XDG_DATA_HOME");
        dataHome != nullptr && *dataHome == '/')
        return dataHome;
    if (const char* home = nonEmptyEnv("HOME")) return std::string(home) + "/.local/share";
#endif
    if (const char* tmp = nonEmptyEnv("TMPDIR")) return tmp;
    return "/tmp";
}

} // namespace

std::string userDirPath() {
    // Returned exactly as given, so the user sees the folder they named.
    if (const char* chosen = nonEmptyEnv("VYN_USERDIR")) return chosen;
    return (std::filesystem::path(perUserDataFolder()) / "VYN Invoice").lexically_normal().string();
}

} // namespace vyn
