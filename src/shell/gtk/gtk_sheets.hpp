#pragma once
// How a GTK dialog stands in for AppKit's two ways of showing one: as a sheet, modal only
// to its parent window's group, so the other windows stay usable; or application-modal,
// with every window of the shell blocked until it ends.
#include <gtk/gtk.h>

#include <functional>

namespace vyn::shell::gtk {

class GtkToolkit;

// Shows `dialog` on `parent` and returns at once. `finish` runs exactly once with the
// response, before the dialog is destroyed: a button's response, or GTK_RESPONSE_NONE when
// the dialog went without one (its parent window was destroyed, say).
void beginSheet(GtkWidget* dialog, GtkWindow* parent, std::function<void(int response)> finish);

// Runs `dialog` until it ends and returns the response; the caller destroys it.
int runApplicationModal(GtkToolkit& toolkit, GtkWidget* dialog);

} // namespace vyn::shell::gtk
