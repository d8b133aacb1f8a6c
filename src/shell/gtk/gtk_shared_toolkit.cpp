// The GTK build: GTK where a display is available, the console where none is, so that the
// same launcher runs on a desktop and headless. GTK and WebKitGTK come in a module of their
// own (shell_module_abi.hpp), loaded only here, so that a headless launcher never maps them.
#include "shell/console/console_toolkit.hpp"
#include "shell/gtk/display_named.hpp"
#include "shell/gtk/shell_module_loader.hpp"
#include "shell/shared_toolkit.hpp"

#include <iostream>
#include <string>
#include <utility>

namespace vyn::shell {
namespace {

Toolkit& desktopOrConsoleToolkit() {
    if (!gtk::desktopDisplayNamed()) return processConsoleToolkit();
    std::string failure;
    const auto module = gtk::shellModuleBesideExecutable(failure);
    if (!module.empty()) {
        gtk::DesktopToolkitLoad loaded = gtk::loadDesktopToolkit(module);
        if (loaded.toolkit != nullptr) return *loaded.toolkit;
        failure = std::move(loaded.failure);
    }
    // A display that cannot be opened is an ordinary headless start; a module that cannot
    // be loaded is a broken installation, and the user hears why no window shows.
    if (!failure.empty())
        std::cerr << ("VYN Invoice: the desktop shell could not be loaded (" + failure +
                      "); running without windows\n")
                  << std::flush;
    return processConsoleToolkit();
}

} // namespace

Toolkit& sharedToolkit() {
    static Toolkit& toolkit = desktopOrConsoleToolkit();
    return toolkit;
}

} // namespace vyn::shell
