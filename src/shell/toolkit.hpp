#pragma once
// The toolkit layer: what the shell needs of a native toolkit, and nothing more. The shell
// object (vyn_app.hpp) makes every decision; a backend (AppKit with WebKit, GTK with
// WebKitGTK, the console) maps these calls onto its toolkit, and calls the shell object's
// operations when its toolkit reports an event. Everything runs on the main thread.
//
// A backend gives one wrapper object per native window and per web view, so that the
// window the toolkit reports (closing, key window, a web view's window) is the same object
// the shell holds in its window list.
#include "shell/about_panel.hpp"
#include "shell/dialog_specs.hpp"
#include "shell/geometry.hpp"
#include "shell/main_menu.hpp"
#include "shell/page_value.hpp"
#include "shell/print_job.hpp"
#include "shell/starting_window.hpp"
#include "shell/window_settings.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vyn::shell {

class VYNApp;
class Window;

class WebView {
  public:
    virtual ~WebView() = default;

    virtual void load(const std::string& url) = 0;
    // Loads the current page again, from its current address.
    virtual void reload() = 0;
    virtual Rect bounds() const = 0;
    // The window the web view is the content of; none once it has none.
    virtual std::shared_ptr<Window> window() const = 0;
    // Removes the script message handler `name` from this web view's own configuration.
    virtual void removeScriptMessageHandler(const std::string& name) = 0;
    // Prints the whole web view with a copy of the shared print settings changed as `job`
    // says; the print panel is a sheet on the web view's window. Returns at once; what the
    // printing comes to is not reported.
    virtual void print(const PrintJob& job) = 0;
};

class Window {
  public:
    virtual ~Window() = default;

    // The window's content when that is one of the shell's web views, else none (the
    // About panel, say). The web view lives as long as the window.
    virtual WebView* webView() const = 0;

    // The whole frame, title bar included, in screen coordinates (see geometry.hpp).
    virtual Rect frame() const = 0;
    virtual void setFrame(const Rect& frame) = 0;
    // Moves the window; its size stays.
    virtual void setFrameOrigin(Point origin) = 0;
    // From now on the toolkit keeps the window's frame under `name`, across launches too.
    virtual void setFrameAutosaveName(const std::string& name) = 0;
    // Gives the window the frame kept under `name`; false, and no change, when none is kept.
    virtual bool setFrameUsingName(const std::string& name) = 0;
    // Centres the window on the screen.
    virtual void center() = 0;
    // The smallest frame the user can resize the window to, title bar included.
    virtual void setMinSize(Size minSize) = 0;

    virtual bool isMiniaturized() const = 0;
    virtual void deminiaturize() = 0;
    // Shows the window in front of the others, with the keyboard focus.
    virtual void makeKeyAndOrderFront() = 0;
};

// Another copy of this application, as the system lists it.
class RunningApplication {
  public:
    virtual ~RunningApplication() = default;
    virtual int processIdentifier() const = 0;
    // Has it act as when the user opens it again: it comes to the front with all of its
    // windows and, when none of them shows, restores or opens one. It is told nothing else
    // (no address, no document).
    virtual void reopen() = 0;
};

// A message that a page posted to the script message handler "vyn".
struct ScriptMessage {
    PageValue body;
    WebView* webView = nullptr; // the web view that carries the page, when known
};

class Toolkit {
  public:
    virtual ~Toolkit() = default;

    // --- The application
    // Runs `work` inside a release pool of the toolkit's, drained when it ends.
    virtual void runInAutoreleasePool(const std::function<void()>& work) { work(); }
    // An application with a Dock icon (or launcher entry) and a menu bar.
    virtual void setRegularActivationPolicy() = 0;
    // The shell object receives every event of the application, its windows, web views and
    // downloads. It outlives the toolkit's use of it.
    virtual void setDelegate(VYNApp& shell) = 0;
    virtual void setMainMenu(const MainMenu& menu) = 0;
    // Runs the event loop: finishes launching, calls applicationDidFinishLaunching, and
    // returns only when the loop is stopped. Work handed to the main thread before (timers,
    // performOnMainThread) runs inside it. When the application quits, the backend calls
    // applicationWillTerminate before the process ends.
    virtual void run() = 0;
    // Brings the application to the front, even when the user works in another one.
    virtual void activate() = 0;
    // The window with the keyboard focus, of the shell or the toolkit's own; none when
    // there is none.
    virtual std::shared_ptr<Window> keyWindow() = 0;
    // Ends the application as its Quit does: applicationWillTerminate, then the loop stops
    // (or, where the toolkit ends the process itself, the process ends).
    virtual void terminate() = 0;
    // The one call that may come from any thread: runs `work` on the main thread soon.
    virtual void performOnMainThread(std::function<void()> work) = 0;
    // On the main thread: runs `work` there from inside the loop once `delay` has passed.
    virtual void runAfter(std::chrono::milliseconds delay, std::function<void()> work) = 0;

    // --- Other running copies
    // The identifier under which the system knows this application; none when it has none
    // (run from outside an application bundle, say).
    virtual std::optional<std::string> bundleIdentifier() = 0;
    virtual int processIdentifier() = 0;
    // The running applications with this identifier, this one among them, in the system's
    // order.
    virtual std::vector<std::unique_ptr<RunningApplication>>
    runningApplications(const std::string& bundleIdentifier) = 0;

    // --- Windows and screens
    // A new window whose whole content is a new web view with a configuration of its own:
    // the delegate as its script message handler and the user script installed as the
    // settings say, and its events going to the delegate. It is neither placed nor shown
    // yet. Closing does not destroy it: it lives while the shell holds it, and the backend
    // keeps the native window alive until a close that the shell has seen has finished.
    virtual std::shared_ptr<Window> makeWindow(const WindowSettings& window,
                                               const WebViewSettings& webView) = 0;
    // Whether screen y grows upwards (a frame's origin is then its bottom-left corner) or
    // downwards (its top-left corner).
    virtual bool yAxisPointsUp() const = 0;
    // The frames of the connected screens.
    virtual std::vector<Rect> screenFrames() = 0;
    // The part of each connected screen that windows may use (without the menu bar, docks
    // and panels), the main screen first.
    virtual std::vector<Rect> screenWorkAreas() = 0;

    // --- Dialogs. Each `done` is called exactly once, when the dialog ends.
    // An alert that blocks the application until it ends, for when no event loop runs
    // yet (a failed start).
    virtual AlertOutcome runModalAlert(const AlertSpec& alert) = 0;
    // An alert that blocks every window of the application until it ends. Returns at once:
    // it never runs a loop inside the caller (a web engine's delegate call), and on GTK
    // quitting is not held up by it either.
    virtual void beginModalAlert(const AlertSpec& alert,
                                 std::function<void(AlertOutcome)> done) = 0;
    // An alert that blocks only `parent` (a sheet on macOS); returns at once.
    virtual void beginAlertSheet(const AlertSpec& alert, Window& parent,
                                 std::function<void(AlertOutcome)> done) = 0;
    virtual void beginOpenPanelSheet(const OpenPanelSpec& panel, Window& parent,
                                     std::function<void(ChosenFiles)> done) = 0;
    // A save panel of its own that blocks every window of the application; returns at once,
    // as beginModalAlert does.
    virtual void beginModalSavePanel(const SavePanelSpec& panel,
                                     std::function<void(ChosenDestination)> done) = 0;
    virtual void beginSavePanelSheet(const SavePanelSpec& panel, Window& parent,
                                     std::function<void(ChosenDestination)> done) = 0;
    // The toolkit's standard About panel, with the application's own name, icon and
    // version, and these credits and copyright line.
    virtual void showAboutPanel(const AboutPanel& panel) = 0;

    // --- Start-up feedback, while the loop runs and the back-end starts
    // A small window saying that the application is starting, with its icon, until
    // closeStartingWindow or a first window of the shell's replaces it.
    virtual void showStartingWindow(const StartingWindow& window) = 0;
    virtual void closeStartingWindow() = 0;

    // --- The system
    // Hands the address to the application the system assigns to its scheme.
    virtual void openURL(const std::string& url) = 0;
    // The user's Downloads folder, when the system names one.
    virtual std::optional<std::filesystem::path> downloadsDirectory() = 0;
    // Removes whatever exists at `path`; a failure is not reported.
    virtual void removeItem(const std::filesystem::path& path) = 0;
};

} // namespace vyn::shell
