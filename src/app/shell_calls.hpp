#pragma once
// The launcher's side of the native bridge.
#include <functional>
#include <string>

namespace vyn {
// Hands the main thread to the native shell, whose loop runs while the back-end starts;
// its first window opens on `startURL` once the shell is told that the back-end is ready
// (vynStartupReady). Returns when the application's loop ends.
void runUI(const std::string& startURL);
// Shows a start-up failure before the shell's loop runs: a native alert, or standard
// error in headless mode, where nobody could see or dismiss an alert.
void showError(const std::string& message);
// The same inside the shell's loop: the alert, then the application ends.
void showErrorAndQuit(const std::string& message);
// True when VYN_NOUI is set and not empty.
bool headlessMode();

// What must be done before the process ends, beside stopping the back-end, however the
// shell ends it: AppKit ends the process inside its Quit, so nothing after the loop runs
// there. The work runs once, in the first vynWillQuit while an object of this kind lives.
class QuitWork {
  public:
    explicit QuitWork(std::function<void()> work);
    ~QuitWork();
    QuitWork(const QuitWork&) = delete;
    QuitWork& operator=(const QuitWork&) = delete;
};
} // namespace vyn
