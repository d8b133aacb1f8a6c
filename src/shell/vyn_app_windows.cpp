// The shell object's windows: opening, placing, closing, reloading.
#include "shell/print_shim.hpp"
#include "shell/vyn_app.hpp"
#include "shell/window_placement.hpp"
#include "shell/window_settings.hpp"

#include <algorithm>

namespace vyn::shell {

std::shared_ptr<Window> VYNApp::openWindow(const std::string& url) {
    auto window = toolkit_.makeWindow(windowSettings(appTitle_), webViewSettings());
    placeNewWindow(*window);
    if (WebView* webView = window->webView()) webView->load(url);
    windows_.push_back(window);
    window->makeKeyAndOrderFront();
    return window;
}

void VYNApp::placeNewWindow(Window& window) {
    const bool yUp = toolkit_.yAxisPointsUp();
    if (!windows_.empty()) {
        window.setFrameOrigin(cascadeOrigin(windows_.back()->frame().origin, yUp));
        return;
    }
    // Read before the name is given: AppKit moves the window to the saved frame as soon as
    // it has the name.
    const Rect unplaced = window.frame();
    window.setFrameAutosaveName(kFrameAutosaveName);
    const std::vector<Rect> workAreas = toolkit_.screenWorkAreas();
    if (window.setFrameUsingName(kFrameAutosaveName)) {
        if (titleBarOnAnyScreen(window.frame(), toolkit_.screenFrames(), yUp)) {
            fitOnScreen(window, workAreaFor(window.frame(), workAreas));
            return;
        }
        // Saved on a screen that is gone: the window could not be reached there. It starts
        // again from its own size, not the saved one.
        window.setFrame(unplaced);
    }
    // Fitted to the main screen's work area first (center() keeps the size), then centred
    // there.
    if (!workAreas.empty()) fitOnScreen(window, workAreas.front());
    window.center();
}

void VYNApp::fitOnScreen(Window& window, const std::optional<Rect>& workArea) {
    // A screen smaller than the window (a laptop's) would leave part of it, the title bar
    // with it, out of reach.
    if (!workArea) return;
    const Size minSize = windowSettings(appTitle_).minSize;
    const Size reachable = minSizeInWorkArea(minSize, *workArea);
    if (reachable != minSize) window.setMinSize(reachable);
    const Rect frame = window.frame();
    const Rect fitted = fitFrameInWorkArea(frame, *workArea, minSize);
    if (fitted != frame) window.setFrame(fitted);
}

void VYNApp::windowWillClose(Window& window) {
    // Only this window's own configuration lets go of the shell; the other windows keep
    // printing.
    if (WebView* webView = window.webView())
        webView->removeScriptMessageHandler(std::string(kScriptMessageHandlerName));
    std::erase_if(windows_, [&](const auto& listed) { return listed.get() == &window; });
}

void VYNApp::reloadPage() {
    const auto key = toolkit_.keyWindow();
    if (!key) return;
    if (WebView* webView = key->webView()) webView->reload();
}

void VYNApp::webContentProcessDidTerminate(WebView& webView) {
    webView.reload();
}

} // namespace vyn::shell
