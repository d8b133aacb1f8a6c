#pragma once
// Whether this process can show windows: a display is named in the environment and GTK
// opens it. Decided once, at the first use of the shell.

namespace vyn::shell::gtk {

// Opens the display and readies GTK for the application (its icon); false, with GTK left
// alone, when there is no display to open.
bool openDesktopDisplay();

} // namespace vyn::shell::gtk
