#pragma once
// The shell object: the application's delegate and the delegate of every window, web view
// and download. Backends call these operations when their toolkit reports an event; each
// one decides, and acts through the toolkit. Main thread only.
#include "shell/downloads.hpp"
#include "shell/navigation_policy.hpp"
#include "shell/toolkit.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vyn::shell {

class VYNApp {
  public:
    // `willQuit` is called once, when the application terminates.
    VYNApp(Toolkit& toolkit, std::string startURL, std::string appTitle,
           std::function<void()> willQuit);
    VYNApp(const VYNApp&) = delete;
    VYNApp& operator=(const VYNApp&) = delete;

    // The address every window that the shell opens by itself loads.
    const std::string& startURL() const { return startURL_; }
    // The title of the application menu and of every window.
    const std::string& appTitle() const { return appTitle_; }
    // The open windows, in the order in which they were opened.
    const std::vector<std::shared_ptr<Window>>& windows() const { return windows_; }

    // --- Windows
    // A new window on `url`, cascaded from the last open window, or at the remembered
    // frame when none is open; shown in front and listed.
    std::shared_ptr<Window> openWindow(const std::string& url);
    void windowWillClose(Window& window);
    // A web view whose content process ended (crash, or ended by the system) reloads.
    void webContentProcessDidTerminate(WebView& webView);

    // --- Start-up: the loop runs while the back-end starts
    // Before the loop runs: the back-end is still starting. No window opens until
    // backendReady; from kStartingWindowDelay on, the starting window shows meanwhile.
    // Without this call the back-end counts as ready.
    void awaitBackend();
    // The back-end answers: the first window opens, at once or when launching has finished.
    void backendReady();
    // A failure the user must see before the application ends (the back-end did not start,
    // or could not be kept running): the critical start-up alert in place of the starting
    // window, then the application terminates.
    void failAndQuit(const std::string& title, const std::string& message);

    // --- The application
    // Opens the first window, unless the back-end is still starting (see backendReady).
    void applicationDidFinishLaunching();
    // Closing the last window leaves the application, and the back-end, running.
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
    // The user opened the application again while it runs: when no window shows (a
    // miniaturised one does not, whatever `hasVisibleWindows` says), restores the first
    // miniaturised window, or opens one on the start address when there is none. Answers
    // whether the toolkit should go on with its own handling: only when a window shows.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    void applicationWillTerminate();

    // --- Menu actions aimed at the shell object
    void newWindow();
    void showAbout();
    // Reloads the key window's page, when the key window is one of the shell's.
    void reloadPage();
    // The action of a menu item whose target is the shell; others are not the shell's.
    void perform(MenuAction action);

    // --- What pages ask for
    void didReceiveScriptMessage(const ScriptMessage& message);
    void runJavaScriptAlertPanel(WebView& webView, const std::string& message,
                                 std::function<void()> done);
    void runJavaScriptConfirmPanel(WebView& webView, const std::string& message,
                                   std::function<void(bool)> done);
    void runJavaScriptTextInputPanel(WebView& webView, const std::string& prompt,
                                     const std::optional<std::string>& defaultText,
                                     std::function<void(std::optional<std::string>)> done);
    void runOpenPanel(WebView& webView, bool allowsMultipleSelection,
                      std::function<void(ChosenFiles)> done);
    // A page asks for a new window. The page gets no web view back, whatever happens.
    void createWebView(const NavigationAction& action);

    // --- Navigation and downloads
    NavigationPolicy decidePolicyForNavigationAction(const NavigationAction& action);
    NavigationPolicy decidePolicyForNavigationResponse(const NavigationResponse& response);
    // Where a download goes: a save panel on the download's window, else on the key window,
    // else on its own. `downloadWebView` may be gone by now.
    void decideDownloadDestination(WebView* downloadWebView,
                                   const std::optional<std::string>& suggestedName,
                                   std::function<void(ChosenDestination)> done);
    void downloadDidFail(const DownloadFailure& failure);

  private:
    enum class Phase {
        awaitingBackend, // no window of the shell's until the back-end answers
        running,
        failing, // the start-up alert shows; the application ends with it
    };

    void openFirstWindow();
    void placeNewWindow(Window& window);
    void fitOnScreen(Window& window, const std::optional<Rect>& workArea);
    void presentAlert(WebView& webView, const AlertSpec& alert,
                      std::function<void(AlertOutcome)> done);

    Toolkit& toolkit_;
    std::string startURL_;
    std::string appTitle_;
    std::vector<std::shared_ptr<Window>> windows_;
    std::function<void()> willQuit_;
    bool willQuitCalled_ = false;
    Phase phase_ = Phase::running;
    bool launched_ = false;
};

} // namespace vyn::shell
