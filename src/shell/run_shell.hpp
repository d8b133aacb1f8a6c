#pragma once
// The shell's side of the native bridge, on any toolkit: the bodies of vynRun, vynAlert
// and vynActivateExisting.
#include "shell/toolkit.hpp"
#include "shell/vyn_app.hpp"

#include <string_view>

namespace vyn::shell {

// Builds the menu bar from the application title and installs it.
void vynBuildMainMenu(Toolkit& toolkit, std::string_view appTitle);

// Makes `shell` the application's delegate, installs the menu bar and runs the event loop,
// in which the first window opens (once the back-end is ready, see VYNApp::awaitBackend).
// Returns when the loop stops.
void runShell(Toolkit& toolkit, VYNApp& shell);

// Before the loop runs (a start-up that failed before the back-end was started): a critical
// alert with the one button "OK", in front of every other application; returns when the
// user has dismissed it. Builds no menu bar.
void showStartupAlert(Toolkit& toolkit, std::string_view title, std::string_view message);

// Opens the first other running copy of this application again: it comes to the front with
// all its windows and shows one. Nothing happens without a bundle identifier or another copy.
void activateExistingCopy(Toolkit& toolkit);

} // namespace vyn::shell
