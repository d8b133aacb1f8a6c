#include "shell/vyn_app.hpp"

#include "shell/localized.hpp"
#include "shell/starting_window.hpp"

#include <algorithm>
#include <utility>

namespace vyn::shell {

VYNApp::VYNApp(Toolkit& toolkit, std::string startURL, std::string appTitle,
               std::function<void()> willQuit)
    : toolkit_(toolkit), startURL_(std::move(startURL)), appTitle_(std::move(appTitle)),
      willQuit_(std::move(willQuit)) {}

void VYNApp::awaitBackend() {
    phase_ = Phase::awaitingBackend;
    // A quick start shows nothing before its first window.
    toolkit_.runAfter(kStartingWindowDelay, [this] {
        if (phase_ == Phase::awaitingBackend)
            toolkit_.showStartingWindow(startingWindow(appTitle_, interfaceLanguage()));
    });
}

void VYNApp::backendReady() {
    if (phase_ != Phase::awaitingBackend) return;
    phase_ = Phase::running;
    if (launched_) openFirstWindow();
}

void VYNApp::failAndQuit(const std::string& title, const std::string& message) {
    if (phase_ == Phase::failing) return; // one alert says it
    phase_ = Phase::failing;
    toolkit_.closeStartingWindow();
    toolkit_.activate();
    // Returns at once: nothing waits inside this call, the loop goes on, and the
    // application ends once the user has dismissed the alert.
    toolkit_.beginModalAlert(startupFailureAlert(title, message),
                             [this](const AlertOutcome&) { toolkit_.terminate(); });
}

void VYNApp::applicationDidFinishLaunching() {
    launched_ = true;
    if (phase_ == Phase::running) openFirstWindow();
}

void VYNApp::openFirstWindow() {
    openWindow(startURL_);
    // The first window takes the starting window's place, if one was showing.
    toolkit_.closeStartingWindow();
    // The user may have switched away while the back-end was starting.
    toolkit_.activate();
}

bool VYNApp::applicationShouldHandleReopen(bool hasVisibleWindows) {
    // While the back-end starts, the first window is on its way; once it has failed, the
    // alert is all there is to show.
    if (phase_ != Phase::running) return true;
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
    if (phase_ != Phase::running) return; // as for a reopen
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
