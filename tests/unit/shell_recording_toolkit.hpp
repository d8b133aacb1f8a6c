#pragma once
// A toolkit for the shell's tests: it logs every call with its arguments, keeps what it was
// asked to show, behaves like a desktop for windows (frames, a saved-frame store, screens,
// key window) and answers dialogs with the user's actions that a test scripts. Sheets stay
// open until the test ends them, so a test sees that nothing is answered before.
#include "shell/toolkit.hpp"
#include "shell/vyn_app.hpp"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vyn::shell::testing {

class RecordingToolkit;
class RecordingWindow;

std::string describe(const Rect& rect);
std::string describe(Point point);

class RecordingWebView final : public WebView {
  public:
    RecordingWebView(RecordingToolkit& toolkit, std::string id, WebViewSettings settings)
        : toolkit_(toolkit), id_(std::move(id)), settings_(std::move(settings)) {}

    void load(const std::string& url) override;
    void reload() override;
    Rect bounds() const override { return {{0, 0}, settings_.frameSize}; }
    std::shared_ptr<Window> window() const override;
    void removeScriptMessageHandler(const std::string& name) override;
    void print(const PrintJob& job) override;

    const WebViewSettings& settings() const { return settings_; }
    std::weak_ptr<RecordingWindow> owner;

  private:
    RecordingToolkit& toolkit_;
    std::string id_;
    WebViewSettings settings_;
};

class RecordingWindow final : public Window {
  public:
    RecordingWindow(RecordingToolkit& toolkit, std::string id, WindowSettings settings,
                    std::unique_ptr<RecordingWebView> webView);

    WebView* webView() const override { return webView_.get(); }
    Rect frame() const override { return frame_; }
    void setFrame(const Rect& frame) override;
    void setFrameOrigin(Point origin) override;
    void setFrameAutosaveName(const std::string& name) override;
    bool setFrameUsingName(const std::string& name) override;
    void center() override;
    void setMinSize(Size minSize) override;
    bool isMiniaturized() const override { return miniaturized; }
    void deminiaturize() override;
    void makeKeyAndOrderFront() override;

    // The user drags or resizes the window: the toolkit keeps the frame under the
    // autosave name, as it does for every change.
    void userMoves(const Rect& frame);

    const std::string& id() const { return id_; }
    const WindowSettings& settings() const { return settings_; }
    RecordingWebView* recordingWebView() const { return webView_.get(); }
    bool miniaturized = false;
    std::weak_ptr<RecordingWindow> self;

  private:
    void changeFrame(const Rect& frame);

    RecordingToolkit& toolkit_;
    std::string id_;
    WindowSettings settings_;
    std::unique_ptr<RecordingWebView> webView_;
    Rect frame_;
    std::string autosaveName_;
};

class RecordingToolkit final : public Toolkit {
  public:
    // --- What the test reads
    std::vector<std::string> log;
    std::vector<AlertSpec> alerts;
    std::vector<std::function<void()>> mainThreadWork; // handed to performOnMainThread
    std::vector<std::function<void()>> timers;         // handed to runAfter, in order
    std::vector<OpenPanelSpec> openPanels;
    std::vector<SavePanelSpec> savePanels;
    std::vector<PrintJob> printJobs;
    std::vector<AboutPanel> aboutPanels;
    std::vector<StartingWindow> startingWindows;
    std::optional<MainMenu> mainMenu;
    VYNApp* delegate = nullptr;

    // --- The desktop the test sets up
    bool yUp = true;
    std::vector<Rect> screens{{{0, 0}, {2560, 1440}}};
    std::vector<Rect> workAreas{{{0, 0}, {2560, 1440}}}; // the main screen's first
    std::map<std::string, Rect> savedFrames;             // survives the windows, as across launches
    std::shared_ptr<Window> key;
    std::optional<std::string> identifier = "com.vynsoft.invoice";
    int pid = 100;
    std::vector<int> runningPids; // in the system's order
    // The shells of other copies that a reopen reaches, by process id. Each takes it as AppKit
    // hands it on: its miniaturised windows count as visible.
    std::map<int, VYNApp*> copies;
    std::optional<std::filesystem::path> downloads = std::filesystem::path("/home/ana/Downloads");

    // --- What the user does (an application-modal dialog is answered at once)
    std::deque<AlertOutcome> modalAlertAnswers;          // default: the first button
    std::deque<ChosenDestination> modalSavePanelAnswers; // default: cancelled
    void endAlertSheet(AlertOutcome outcome);
    void endOpenPanel(ChosenFiles files);
    void endSavePanel(ChosenDestination destination);
    std::size_t openSheets() const {
        return alertSheets_.size() + openPanelSheets_.size() + savePanelSheets_.size();
    }

    // A window of the toolkit's own, such as the About panel.
    std::shared_ptr<Window> foreignWindow(const std::string& id);
    std::shared_ptr<RecordingWindow> window(std::size_t index) const { return made_.at(index); }

    // --- Toolkit
    void runInAutoreleasePool(const std::function<void()>& work) override;
    void setRegularActivationPolicy() override { log.push_back("setRegularActivationPolicy"); }
    void setDelegate(VYNApp& shell) override;
    void setMainMenu(const MainMenu& menu) override;
    void run() override;
    void activate() override { log.push_back("activate"); }
    std::shared_ptr<Window> keyWindow() override { return key; }
    void terminate() override { log.push_back("terminate"); }
    // Held until the test runs it, as the main thread would later.
    void performOnMainThread(std::function<void()> work) override {
        log.push_back("performOnMainThread");
        mainThreadWork.push_back(std::move(work));
    }
    void runAfter(std::chrono::milliseconds delay, std::function<void()> work) override {
        log.push_back("runAfter " + std::to_string(delay.count()) + "ms");
        timers.push_back(std::move(work));
    }
    std::optional<std::string> bundleIdentifier() override { return identifier; }
    int processIdentifier() override { return pid; }
    std::vector<std::unique_ptr<RunningApplication>>
    runningApplications(const std::string& bundleIdentifier) override;
    std::shared_ptr<Window> makeWindow(const WindowSettings& window,
                                       const WebViewSettings& webView) override;
    bool yAxisPointsUp() const override { return yUp; }
    std::vector<Rect> screenFrames() override { return screens; }
    std::vector<Rect> screenWorkAreas() override { return workAreas; }
    AlertOutcome runModalAlert(const AlertSpec& alert) override;
    void beginModalAlert(const AlertSpec& alert, std::function<void(AlertOutcome)> done) override;
    void beginAlertSheet(const AlertSpec& alert, Window& parent,
                         std::function<void(AlertOutcome)> done) override;
    void beginOpenPanelSheet(const OpenPanelSpec& panel, Window& parent,
                             std::function<void(ChosenFiles)> done) override;
    void beginModalSavePanel(const SavePanelSpec& panel,
                             std::function<void(ChosenDestination)> done) override;
    void beginSavePanelSheet(const SavePanelSpec& panel, Window& parent,
                             std::function<void(ChosenDestination)> done) override;
    void showAboutPanel(const AboutPanel& panel) override;
    void showStartingWindow(const StartingWindow& window) override;
    void closeStartingWindow() override { log.push_back("closeStartingWindow"); }
    void openURL(const std::string& url) override { log.push_back("openURL " + url); }
    std::optional<std::filesystem::path> downloadsDirectory() override { return downloads; }
    void removeItem(const std::filesystem::path& path) override;

  private:
    std::string idOf(Window& window) const;

    std::vector<std::shared_ptr<RecordingWindow>> made_;
    std::vector<std::shared_ptr<RecordingWindow>> foreign_;
    std::deque<std::function<void(AlertOutcome)>> alertSheets_;
    std::deque<std::function<void(ChosenFiles)>> openPanelSheets_;
    std::deque<std::function<void(ChosenDestination)>> savePanelSheets_;
};

// A shell object on a recording toolkit, as the launcher would start it.
struct RecordedShell {
    static constexpr const char* kStartURL = "http://127.0.0.1:47900/";
    static constexpr const char* kTitle = "VYN Invoice";

    RecordingToolkit toolkit;
    int quits = 0;
    VYNApp shell{toolkit, kStartURL, kTitle, [this] { ++quits; }};

    // Opens `count` windows on the start page the way the New Window command does.
    void openWindows(int count) {
        for (int i = 0; i < count; ++i)
            shell.newWindow();
    }
};

} // namespace vyn::shell::testing
