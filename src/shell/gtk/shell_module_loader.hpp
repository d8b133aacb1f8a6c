#pragma once
// Loading the GTK shell module (shell_module_abi.hpp) into the launcher. Only the launcher's
// own folder is searched: the module is code the launcher runs, so neither the working
// folder, nor PATH, nor anything else an outsider could set may decide which file it is.
#include <filesystem>
#include <string>

namespace vyn::shell {
class Toolkit;
} // namespace vyn::shell

namespace vyn::shell::gtk {

struct DesktopToolkitLoad {
    // The module's toolkit; none when the module could not be used or no display opened.
    Toolkit* toolkit = nullptr;
    // Why the module could not be used, on one line; empty when it was.
    std::string failure;
};

// The module's place: beside the running executable, as the kernel names it; empty,
// with `failure` set, when the executable's path cannot be read.
std::filesystem::path shellModuleBesideExecutable(std::string& failure);

// Loads the module at `module` for the rest of the process and asks it for the toolkit.
DesktopToolkitLoad loadDesktopToolkit(const std::filesystem::path& module);

} // namespace vyn::shell::gtk
