#pragma once
// The menu bar of a window, built from the shell's menu data. On Linux every window
// carries its own menu bar; the keys follow Linux conventions (linux_menu_keys.hpp).
#include <gtk/gtk.h>

#include <memory>

namespace vyn::shell::gtk {

class GtkToolkit;
class GtkShellWindow;

// The items' shortcuts go into `accelerators`, which the window carries.
GtkWidget* buildMenuBar(GtkToolkit& toolkit, const std::shared_ptr<GtkShellWindow>& window,
                        GtkAccelGroup* accelerators);

// Lists the shell's open windows, in the order they were opened, at the end of the Window
// menu of `menuBar`.
void refreshWindowList(GtkWidget* menuBar, GtkToolkit& toolkit);

} // namespace vyn::shell::gtk
