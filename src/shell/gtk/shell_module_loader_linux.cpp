#include "shell/gtk/shell_module_loader.hpp"

#include "shell/gtk/shell_module_abi.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <system_error>

namespace vyn::shell::gtk {
namespace {

// The loader's latest error, on one line.
std::string loaderError() {
    const char* error = dlerror();
    std::string text = error != nullptr ? error : "unknown error";
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

} // namespace

std::filesystem::path shellModuleBesideExecutable(std::string& failure) {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !executable.is_absolute()) {
        failure = "the launcher's own path cannot be read: " + error.message();
        return {};
    }
    return executable.parent_path() / kShellModuleFileName;
}

DesktopToolkitLoad loadDesktopToolkit(const std::filesystem::path& module) {
    // Bound at once, so that a module that does not fit this system fails here and not
    // in the middle of a run; kept to itself, so that none of its names reach the launcher.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return {nullptr, loaderError()};
    // Never closed: the toolkit it makes lives for the rest of the process.
    auto open = reinterpret_cast<OpenToolkitFunction>(dlsym(handle, kOpenToolkitSymbol));
    if (open == nullptr) return {nullptr, loaderError()};
    return {open(), {}};
}

} // namespace vyn::shell::gtk
