#include "shell/console/console_toolkit.hpp"

#include "shell/vyn_app.hpp"

#include <iostream>
#include <utility>

#include <unistd.h>

namespace vyn::shell {
namespace {

class ConsoleWebView final : public WebView {
  public:
    ConsoleWebView(std::ostream& out, std::string title) : out_(out), title_(std::move(title)) {}

    void load(const std::string& url) override {
        out_ << consoleRunningLine(title_, url) << std::flush;
    }
    void reload() override {}
    Rect bounds() const override { return {}; }
    std::shared_ptr<Window> window() const override { return nullptr; }
    void removeScriptMessageHandler(const std::string&) override {}
    void print(const PrintJob&) override {}

  private:
    std::ostream& out_;
    std::string title_;
};

// A window that exists only as its frame and its web view.
class ConsoleWindow final : public Window {
  public:
    ConsoleWindow(std::ostream& out, const WindowSettings& settings)
        : webView_(out, settings.title), frame_{{0, 0}, settings.contentSize} {}

    WebView* webView() const override { return &webView_; }
    Rect frame() const override { return frame_; }
    void setFrame(const Rect& frame) override { frame_ = frame; }
    void setFrameOrigin(Point origin) override { frame_.origin = origin; }
    void setFrameAutosaveName(const std::string&) override {}
    bool setFrameUsingName(const std::string&) override { return false; }
    void center() override {}
    void setMinSize(Size) override {}
    bool isMiniaturized() const override { return false; }
    void deminiaturize() override {}
    void makeKeyAndOrderFront() override {}

  private:
    mutable ConsoleWebView webView_;
    Rect frame_;
};

} // namespace

std::string consoleRunningLine(std::string_view title, std::string_view url) {
    if (url.ends_with('/')) url.remove_suffix(1);
    std::string line(title);
    line.append(" is running at ").append(url).append("\n");
    return line;
}

ConsoleToolkit::ConsoleToolkit(std::ostream& out, std::ostream& err, std::function<void()> park)
    : out_(out), err_(err), park_(std::move(park)) {}

void ConsoleToolkit::run() {
    if (delegate_ != nullptr) delegate_->applicationDidFinishLaunching();
    if (park_) park_();
}

void ConsoleToolkit::terminate() {
    if (delegate_ != nullptr) delegate_->applicationWillTerminate();
    {
        const std::lock_guard lock(mutex_);
        terminating_ = true;
    }
    terminated_.notify_all();
}

void ConsoleToolkit::waitUntilTerminated() {
    std::unique_lock lock(mutex_);
    terminated_.wait(lock, [this] { return terminating_; });
}

int ConsoleToolkit::processIdentifier() {
    return static_cast<int>(getpid());
}

std::shared_ptr<Window> ConsoleToolkit::makeWindow(const WindowSettings& window,
                                                   const WebViewSettings&) {
    return std::make_shared<ConsoleWindow>(out_, window);
}

void ConsoleToolkit::writeAlert(const AlertSpec& alert) {
    err_ << alert.messageText << '\n' << alert.informativeText << '\n' << std::flush;
}

AlertOutcome ConsoleToolkit::runModalAlert(const AlertSpec& alert) {
    writeAlert(alert);
    return AlertOutcome{0, alert.textField ? alert.textField->text : std::string()};
}

void ConsoleToolkit::beginModalAlert(const AlertSpec& alert,
                                     std::function<void(AlertOutcome)> done) {
    writeAlert(alert);
    done(AlertOutcome{});
}

void ConsoleToolkit::beginAlertSheet(const AlertSpec& alert, Window&,
                                     std::function<void(AlertOutcome)> done) {
    writeAlert(alert);
    done(AlertOutcome{});
}

ConsoleToolkit& processConsoleToolkit() {
    static ConsoleToolkit toolkit(std::cout, std::cerr,
                                  [] { processConsoleToolkit().waitUntilTerminated(); });
    return toolkit;
}

} // namespace vyn::shell
