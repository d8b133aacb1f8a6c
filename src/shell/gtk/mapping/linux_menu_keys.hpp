#pragma once
// How the menu bar's items appear on a Linux desktop. The data follows AppKit's
// conventions; here Command becomes Control (the primary modifier on Linux), Control
// becomes Super, Option becomes Alt, and Shift stays. Full screen also answers F11, the
// key every Linux application uses for it, shown first.
#include "shell/main_menu.hpp"

#include <string>
#include <vector>

namespace vyn::shell::gtk {

// Whether the item has a meaning on Linux: an application there cannot hide the other
// applications, so Hide Others is left out.
bool shownOnLinux(MenuAction action);

// The item's keyboard shortcuts in GTK's accelerator syntax ("<Shift><Control>z"), the
// one to show first; none for an item without a key equivalent.
std::vector<std::string> linuxAccelerators(const MenuItem& item);

} // namespace vyn::shell::gtk
