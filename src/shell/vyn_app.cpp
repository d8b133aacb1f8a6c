#include "shell/vyn_app.hpp"

#include <algorithm>
#include <utility>

namespace vyn::shell {

VYNApp::VYNApp(Toolkit& toolkit, std::string startURL, std::string appTitle,
               std::function<void()> willQuit)
    : toolkit_(toolkit), startURL_(std::move(startURL)), appTitle_(std::move(appTitle)),
      willQuit_(std::move(willQuit)) {}

void VYNApp::applicationDidFinishLaunching() {
    openWindow(startURL_);
    // The first window takes the starting window's place, if one was showing.
    toolkit_.closeStartingWindow();
    // The user may have switched away while the back-end was starting.
    toolkit_.activate();
}

bool VYNApp::applicationShouldHandleReopen(bool hasVisibleWindows) {
    // AppKit counts a miniaturised window as visible here: only a window that is not
    // miniaturised shows something.
    const bool shows = hasVisibleWindows &&
                       std::any_of(windows_.begin(), windows_.end(),
                                   [](const auto& window) { return !window->isMiniaturized(); });
    if (shows) return true;
    // Handled here, so the toolkit adds nothing of its own: which miniaturised window AppKit
    // would restore is not documented.
    for (const auto& window : windows_) {
        if (window->isMiniaturized()) {
            window->deminiaturize();
            return false;
        }
    }
    openWindow(startURL_);
    return false;
}

void VYNApp::applicationWillTerminate() {
    // Toolkits may report the end more than once (the session ending while a quit runs);
    // the launcher stops the back-end once.
    if (willQuitCalled_) return;
    willQuitCalled_ = true;
    if (willQuit_) willQuit_();
}

void VYNApp::newWindow() {
    openWindow(startURL_);
}

void VYNApp::showAbout() {
    toolkit_.showAboutPanel(aboutPanel(interfaceLanguage()));
    toolkit_.activate();
}

void VYNApp::perform(MenuAction action) {
    switch (action) {
    case MenuAction::showAbout:
        showAbout();
        break;
    case MenuAction::newWindow:
        newWindow();
        break;
    case MenuAction::reloadPage:
        reloadPage();
        break;
    default:
        break;
    }
}

} // namespace vyn::shell
