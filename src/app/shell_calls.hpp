#pragma once
// The launcher's side of the native bridge.
#include <chrono>
#include <string>

namespace vyn {
// Hands the main thread to the native shell with a first window on `startURL`;
// returns when the application's loop ends.
void runUI(const std::string& startURL);
// Shows a start-up failure: a native alert, or standard error in headless mode,
// where nobody could see or dismiss an alert.
void showError(const std::string& message);
// The readiness wait's pause: a plain sleep in headless mode; otherwise the native shell
// shows that the application is starting once the back-end is slow to answer.
void waitWhileStarting(std::chrono::milliseconds waited, std::chrono::milliseconds pause);
// True when VYN_NOUI is set and not empty.
bool headlessMode();
} // namespace vyn
