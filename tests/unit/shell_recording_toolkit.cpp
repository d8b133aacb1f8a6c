#include "shell_recording_toolkit.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace vyn::shell::testing {

namespace {
// The title bar that a desktop adds above the content area.
constexpr double kTitleBar = 28;
} // namespace

std::string describe(Point point) {
    std::ostringstream out;
    out << '(' << point.x << ',' << point.y << ')';
    return out.str();
}

std::string describe(const Rect& rect) {
    std::ostringstream out;
    out << '(' << rect.origin.x << ',' << rect.origin.y << ' ' << rect.size.width << 'x'
        << rect.size.height << ')';
    return out.str();
}

// --- Web view

void RecordingWebView::load(const std::string& url) {
    toolkit_.log.push_back("load " + id_ + " " + url);
}

void RecordingWebView::reload() {
    toolkit_.log.push_back("reload " + id_);
}

std::shared_ptr<Window> RecordingWebView::window() const {
    return owner.lock();
}

void RecordingWebView::removeScriptMessageHandler(const std::string& name) {
    toolkit_.log.push_back("removeScriptMessageHandler " + id_ + " " + name);
}

void RecordingWebView::print(const PrintJob& job) {
    toolkit_.log.push_back("print " + id_);
    toolkit_.printJobs.push_back(job);
}

// --- Window

RecordingWindow::RecordingWindow(RecordingToolkit& toolkit, std::string id, WindowSettings settings,
                                 std::unique_ptr<RecordingWebView> webView)
    : toolkit_(toolkit), id_(std::move(id)), settings_(std::move(settings)),
      webView_(std::move(webView)), frame_{{0, 0},
                                           {settings_.contentSize.width,
                                            settings_.contentSize.height + kTitleBar}} {}

void RecordingWindow::changeFrame(const Rect& frame) {
    frame_ = frame;
    if (!autosaveName_.empty()) toolkit_.savedFrames[autosaveName_] = frame_;
}

void RecordingWindow::setFrame(const Rect& frame) {
    toolkit_.log.push_back("setFrame " + id_ + " " + describe(frame));
    changeFrame(frame);
}

void RecordingWindow::setFrameOrigin(Point origin) {
    toolkit_.log.push_back("setFrameOrigin " + id_ + " " + describe(origin));
    changeFrame({origin, frame_.size});
}

void RecordingWindow::setFrameAutosaveName(const std::string& name) {
    toolkit_.log.push_back("setFrameAutosaveName " + id_ + " " + name);
    autosaveName_ = name;
    // As AppKit does: a window given a name takes the frame saved under it at once.
    const auto saved = toolkit_.savedFrames.find(name);
    if (saved != toolkit_.savedFrames.end()) frame_ = saved->second;
}

bool RecordingWindow::setFrameUsingName(const std::string& name) {
    const auto saved = toolkit_.savedFrames.find(name);
    const bool found = saved != toolkit_.savedFrames.end();
    toolkit_.log.push_back("setFrameUsingName " + id_ + " " + name +
                           (found ? " -> yes" : " -> no"));
    if (found) changeFrame(saved->second);
    return found;
}

void RecordingWindow::center() {
    toolkit_.log.push_back("center " + id_);
    const Rect& screen = toolkit_.screens.front();
    changeFrame({{screen.origin.x + (screen.size.width - frame_.size.width) / 2,
                  screen.origin.y + (screen.size.height - frame_.size.height) / 2},
                 frame_.size});
}

void RecordingWindow::setMinSize(Size minSize) {
    toolkit_.log.push_back("setMinSize " + id_ + " " + std::to_string(int(minSize.width)) + "x" +
                           std::to_string(int(minSize.height)));
}

void RecordingWindow::deminiaturize() {
    toolkit_.log.push_back("deminiaturize " + id_);
    miniaturized = false;
}

void RecordingWindow::makeKeyAndOrderFront() {
    toolkit_.log.push_back("makeKeyAndOrderFront " + id_);
    toolkit_.key = self.lock();
}

void RecordingWindow::userMoves(const Rect& frame) {
    changeFrame(frame);
}

// --- Toolkit

namespace {
class RecordingRunningApplication final : public RunningApplication {
  public:
    RecordingRunningApplication(RecordingToolkit& toolkit, int pid)
        : toolkit_(toolkit), pid_(pid) {}
    int processIdentifier() const override { return pid_; }
    void reopen() override {
        toolkit_.log.push_back("reopen " + std::to_string(pid_));
        const auto copy = toolkit_.copies.find(pid_);
        if (copy != toolkit_.copies.end())
            copy->second->applicationShouldHandleReopen(!copy->second->windows().empty());
    }

  private:
    RecordingToolkit& toolkit_;
    int pid_;
};
} // namespace

void RecordingToolkit::runInAutoreleasePool(const std::function<void()>& work) {
    log.push_back("pool begin");
    work();
    log.push_back("pool end");
}

void RecordingToolkit::setDelegate(VYNApp& shell) {
    log.push_back("setDelegate");
    delegate = &shell;
}

void RecordingToolkit::setMainMenu(const MainMenu& menu) {
    log.push_back("setMainMenu");
    mainMenu = menu;
}

void RecordingToolkit::run() {
    log.push_back("run");
    if (delegate != nullptr) delegate->applicationDidFinishLaunching();
}

std::vector<std::unique_ptr<RunningApplication>>
RecordingToolkit::runningApplications(const std::string& bundleIdentifier) {
    log.push_back("runningApplications " + bundleIdentifier);
    std::vector<std::unique_ptr<RunningApplication>> running;
    for (int each : runningPids)
        running.push_back(std::make_unique<RecordingRunningApplication>(*this, each));
    return running;
}

std::shared_ptr<Window> RecordingToolkit::makeWindow(const WindowSettings& window,
                                                     const WebViewSettings& webView) {
    const std::string id = "w" + std::to_string(made_.size() + 1);
    log.push_back("makeWindow " + id);
    auto made = std::make_shared<RecordingWindow>(
        *this, id, window, std::make_unique<RecordingWebView>(*this, id, webView));
    made->self = made;
    made->recordingWebView()->owner = made;
    made_.push_back(made);
    return made;
}

std::shared_ptr<Window> RecordingToolkit::foreignWindow(const std::string& id) {
    auto window = std::make_shared<RecordingWindow>(*this, id, WindowSettings{}, nullptr);
    window->self = window;
    foreign_.push_back(window);
    return window;
}

std::string RecordingToolkit::idOf(Window& window) const {
    return static_cast<RecordingWindow&>(window).id();
}

AlertOutcome RecordingToolkit::runModalAlert(const AlertSpec& alert) {
    log.push_back("runModalAlert");
    alerts.push_back(alert);
    AlertOutcome outcome{0, alert.textField ? alert.textField->text : std::string()};
    if (!modalAlertAnswers.empty()) {
        outcome = modalAlertAnswers.front();
        modalAlertAnswers.pop_front();
    }
    return outcome;
}

void RecordingToolkit::beginModalAlert(const AlertSpec& alert,
                                       std::function<void(AlertOutcome)> done) {
    log.push_back("beginModalAlert");
    alerts.push_back(alert);
    AlertOutcome outcome{0, alert.textField ? alert.textField->text : std::string()};
    if (!modalAlertAnswers.empty()) {
        outcome = modalAlertAnswers.front();
        modalAlertAnswers.pop_front();
    }
    done(std::move(outcome));
}

void RecordingToolkit::beginAlertSheet(const AlertSpec& alert, Window& parent,
                                       std::function<void(AlertOutcome)> done) {
    log.push_back("beginAlertSheet " + idOf(parent));
    alerts.push_back(alert);
    alertSheets_.push_back(std::move(done));
}

void RecordingToolkit::beginOpenPanelSheet(const OpenPanelSpec& panel, Window& parent,
                                           std::function<void(ChosenFiles)> done) {
    log.push_back("beginOpenPanelSheet " + idOf(parent));
    openPanels.push_back(panel);
    openPanelSheets_.push_back(std::move(done));
}

void RecordingToolkit::beginModalSavePanel(const SavePanelSpec& panel,
                                           std::function<void(ChosenDestination)> done) {
    log.push_back("beginModalSavePanel");
    savePanels.push_back(panel);
    ChosenDestination chosen;
    if (!modalSavePanelAnswers.empty()) {
        chosen = modalSavePanelAnswers.front();
        modalSavePanelAnswers.pop_front();
    }
    done(std::move(chosen));
}

void RecordingToolkit::beginSavePanelSheet(const SavePanelSpec& panel, Window& parent,
                                           std::function<void(ChosenDestination)> done) {
    log.push_back("beginSavePanelSheet " + idOf(parent));
    savePanels.push_back(panel);
    savePanelSheets_.push_back(std::move(done));
}

void RecordingToolkit::showStartingWindow(const StartingWindow& window) {
    log.push_back("showStartingWindow");
    startingWindows.push_back(window);
}

void RecordingToolkit::showAboutPanel(const AboutPanel& panel) {
    log.push_back("showAboutPanel");
    aboutPanels.push_back(panel);
}

void RecordingToolkit::removeItem(const std::filesystem::path& path) {
    log.push_back("removeItem " + path.string());
}

void RecordingToolkit::endAlertSheet(AlertOutcome outcome) {
    ASSERT_FALSE(alertSheets_.empty()) << "no alert sheet is open";
    auto done = std::move(alertSheets_.front());
    alertSheets_.pop_front();
    done(std::move(outcome));
}

void RecordingToolkit::endOpenPanel(ChosenFiles files) {
    ASSERT_FALSE(openPanelSheets_.empty()) << "no open panel is open";
    auto done = std::move(openPanelSheets_.front());
    openPanelSheets_.pop_front();
    done(std::move(files));
}

void RecordingToolkit::endSavePanel(ChosenDestination destination) {
    ASSERT_FALSE(savePanelSheets_.empty()) << "no save panel is open";
    auto done = std::move(savePanelSheets_.front());
    savePanelSheets_.pop_front();
    done(std::move(destination));
}

} // namespace vyn::shell::testing
