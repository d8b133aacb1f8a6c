#pragma once
// What the launcher and the GTK shell module agree on. The module (vyn-shell-gtk.so, built
// from this folder) carries GTK, WebKitGTK and X11, so that a launcher that never shows a
// window never loads them; it lies beside the launcher's executable and is loaded on the
// first use of the shell. Both come from the same build: the Toolkit interface and the
// shell object are shared as C++ types, only the entry point is a C symbol.

namespace vyn::shell {
class Toolkit;
} // namespace vyn::shell

namespace vyn::shell::gtk {

// The module's file name, looked for in the folder of the launcher's executable.
inline constexpr const char* kShellModuleFileName = "vyn-shell-gtk.so";
// The one symbol the module exports.
inline constexpr const char* kOpenToolkitSymbol = "vyn_shell_gtk_open_toolkit";

// Opens the display and makes the process's GTK toolkit, which lives for the rest of the
// process; none, with GTK left alone, when no display can be opened.
using OpenToolkitFunction = Toolkit* (*)();

} // namespace vyn::shell::gtk
