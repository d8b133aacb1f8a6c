// The GTK shell module's entry point: the only symbol it exports (shell_module.map).
#include "shell/gtk/display_check.hpp"
#include "shell/gtk/gtk_toolkit.hpp"
#include "shell/gtk/shell_module_abi.hpp"

#include <new>
#include <type_traits>

extern "C" __attribute__((visibility("default"))) vyn::shell::Toolkit*
vyn_shell_gtk_open_toolkit() {
    using namespace vyn::shell::gtk;
    static_assert(std::is_same_v<decltype(&vyn_shell_gtk_open_toolkit), OpenToolkitFunction>);
    if (!openDesktopDisplay()) return nullptr;
    // Lives for the rest of the process: the shell object may call it to the end.
    return new (std::nothrow) GtkToolkit();
}
