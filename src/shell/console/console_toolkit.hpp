#pragma once
// The console backend, for where no display is available: the application runs without
// windows, the address of the first window goes to standard output (the same line that
// headless mode prints) and alerts go to standard error. Nobody can answer a dialog here,
// so every page dialog and panel ends dismissed.
#include "shell/toolkit.hpp"

#include <condition_variable>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <string>
#include <string_view>

namespace vyn::shell {

// "<title> is running at <address>" and a line feed, the address without its trailing "/".
std::string consoleRunningLine(std::string_view title, std::string_view url);

class ConsoleToolkit final : public Toolkit {
  public:
    // `park` holds the main thread once the first window is open; in the process it waits
    // until terminate(), so that the launcher runs until then or until it is ended from
    // outside.
    ConsoleToolkit(std::ostream& out, std::ostream& err, std::function<void()> park);

    void setRegularActivationPolicy() override {}
    void setDelegate(VYNApp& shell) override { delegate_ = &shell; }
    void setMainMenu(const MainMenu&) override {}
    void run() override;
    void activate() override {}
    std::shared_ptr<Window> keyWindow() override { return nullptr; }
    // The shell hears that the application terminates, and waitUntilTerminated returns.
    void terminate() override;
    // Nothing here belongs to a thread (alerts go to standard error): `work` runs at once.
    void performOnMainThread(std::function<void()> work) override { work(); }
    // No loop runs here to run it later; what it would show nobody would see.
    void runAfter(std::chrono::milliseconds, std::function<void()>) override {}
    void waitUntilTerminated();

    std::optional<std::string> bundleIdentifier() override { return std::nullopt; }
    int processIdentifier() override;
    std::vector<std::unique_ptr<RunningApplication>>
    runningApplications(const std::string&) override {
        return {};
    }

    std::shared_ptr<Window> makeWindow(const WindowSettings& window,
                                       const WebViewSettings& webView) override;
    bool yAxisPointsUp() const override { return false; }
    std::vector<Rect> screenFrames() override { return {}; }
    std::vector<Rect> screenWorkAreas() override { return {}; }

    AlertOutcome runModalAlert(const AlertSpec& alert) override;
    void beginAlertSheet(const AlertSpec& alert, Window& parent,
                         std::function<void(AlertOutcome)> done) override;
    void beginOpenPanelSheet(const OpenPanelSpec&, Window&,
                             std::function<void(ChosenFiles)> done) override {
        done(std::nullopt);
    }
    void beginModalAlert(const AlertSpec& alert, std::function<void(AlertOutcome)> done) override;
    void beginModalSavePanel(const SavePanelSpec&,
                             std::function<void(ChosenDestination)> done) override {
        done(std::nullopt);
    }
    void beginSavePanelSheet(const SavePanelSpec&, Window&,
                             std::function<void(ChosenDestination)> done) override {
        done(std::nullopt);
    }
    void showAboutPanel(const AboutPanel&) override {}

    // Nobody would see a starting window here.
    void showStartingWindow(const StartingWindow&) override {}
    void closeStartingWindow() override {}

    void openURL(const std::string&) override {}
    std::optional<std::filesystem::path> downloadsDirectory() override { return std::nullopt; }
    void removeItem(const std::filesystem::path&) override {}

  private:
    void writeAlert(const AlertSpec& alert);

    std::ostream& out_;
    std::ostream& err_;
    std::function<void()> park_;
    VYNApp* delegate_ = nullptr;
    std::mutex mutex_;
    std::condition_variable terminated_;
    bool terminating_ = false;
};

// The process's console toolkit, on standard output and standard error, parked until it
// terminates.
ConsoleToolkit& processConsoleToolkit();

} // namespace vyn::shell
