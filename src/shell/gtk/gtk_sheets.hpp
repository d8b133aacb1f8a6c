#pragma once
// How a GTK dialog stands in for AppKit's two ways of showing one: as a sheet, modal only
// to its parent window's group, so the other windows stay usable; or application-modal,
// with every window of the shell blocked until it ends. Neither runs a loop of its own
// while the application runs, so Quit is never held up by an open dialog.
#include <gtk/gtk.h>

#include <functional>

namespace vyn::shell::gtk {

class GtkToolkit;

// Shows `dialog` on `parent` and returns at once. `finish` runs exactly once with the
// response, before the dialog is destroyed: a button's response, or GTK_RESPONSE_NONE when
// the dialog went without one (its parent window was destroyed, say).
void beginSheet(GtkWidget* dialog, GtkWindow* parent, std::function<void(int response)> finish);

// Shows `dialog` with every window of the shell blocked, and returns at once; `finish`
// runs as for beginSheet, once the windows are usable again.
void beginApplicationModal(GtkToolkit& toolkit, GtkWidget* dialog,
                           std::function<void(int response)> finish);

// Runs `dialog` in a loop of its own until it ends and returns the response; the caller
// destroys it. Only for when the application's loop does not run yet: inside it, the
// nested loop would hold up quitting until the dialog ends.
int runDialogBeforeLaunch(GtkWidget* dialog);

} // namespace vyn::shell::gtk
