#pragma once
// The toolkit layer on AppKit and WebKit. Every call maps onto the platform call of the same
// name; the portable shell object decides what to call.
#import "shell/cocoa/cocoa_vyn_app.h"
#import "shell/cocoa/cocoa_window.h"

#include "shell/toolkit.hpp"

#include <memory>
#include <vector>

namespace vyn::cocoa {

class CocoaToolkit final : public shell::Toolkit {
  public:
    void runInAutoreleasePool(const std::function<void()>& work) override;

    void setRegularActivationPolicy() override;
    void setDelegate(shell::VYNApp& shell) override;
    void setMainMenu(const shell::MainMenu& menu) override;
    void run() override;
    void activate() override;
    std::shared_ptr<shell::Window> keyWindow() override;
    void terminate() override;
    void performOnMainThread(std::function<void()> work) override;
    void runAfter(std::chrono::milliseconds delay, std::function<void()> work) override;

    std::optional<std::string> bundleIdentifier() override;
    int processIdentifier() override;
    std::vector<std::unique_ptr<shell::RunningApplication>>
    runningApplications(const std::string& bundleIdentifier) override;

    std::shared_ptr<shell::Window> makeWindow(const shell::WindowSettings& window,
                                              const shell::WebViewSettings& webView) override;
    bool yAxisPointsUp() const override { return true; }
    std::vector<shell::Rect> screenFrames() override;
    std::vector<shell::Rect> screenWorkAreas() override;

    shell::AlertOutcome runModalAlert(const shell::AlertSpec& alert) override;
    void beginModalAlert(const shell::AlertSpec& alert,
                         std::function<void(shell::AlertOutcome)> done) override;
    void beginAlertSheet(const shell::AlertSpec& alert, shell::Window& parent,
                         std::function<void(shell::AlertOutcome)> done) override;
    void beginOpenPanelSheet(const shell::OpenPanelSpec& panel, shell::Window& parent,
                             std::function<void(shell::ChosenFiles)> done) override;
    void beginModalSavePanel(const shell::SavePanelSpec& panel,
                             std::function<void(shell::ChosenDestination)> done) override;
    void beginSavePanelSheet(const shell::SavePanelSpec& panel, shell::Window& parent,
                             std::function<void(shell::ChosenDestination)> done) override;
    void showAboutPanel(const shell::AboutPanel& panel) override;

    // cocoa_starting_window.mm
    void showStartingWindow(const shell::StartingWindow& window) override;
    void closeStartingWindow() override;

    void openURL(const std::string& url) override;
    std::optional<std::filesystem::path> downloadsDirectory() override;
    void removeItem(const std::filesystem::path& path) override;

    // The shell's wrapper of a native window or web view, while the shell holds it; none
    // for a window of AppKit's own (the About panel) or one the shell has let go.
    std::shared_ptr<CocoaWindow> windowFor(NSWindow* window) const;
    CocoaWebView* webViewFor(WKWebView* webView) const;

  private:
    // The one shell object, for the rest of the process: AppKit and WebKit refer to it as
    // a delegate without owning it.
    VYNApp* shellObject_ = nil;
    // One wrapper per window the shell built; the shell's window list owns them.
    std::vector<std::weak_ptr<CocoaWindow>> windows_;
    NSWindow* startingWindow_ = nil;
};

// The process's toolkit, made on first use and never destroyed: AppKit may still call
// into it while the process ends inside the event loop.
CocoaToolkit& processCocoaToolkit();

} // namespace vyn::cocoa
