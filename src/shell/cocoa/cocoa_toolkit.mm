// The application, other running copies, the window registry and the system's services.
#import "shell/cocoa/cocoa_toolkit.h"

#import "shell/cocoa/cocoa_menu.h"
#import "shell/cocoa/cocoa_values.h"

#include "shell/cocoa/cocoa_toolkit.hpp"
#include "shell/vyn_app.hpp"

#include <algorithm>

namespace vyn::cocoa {
namespace {

// How long a second start waits for Launch Services to take its request, before it ends.
constexpr int64_t kReopenRequestLimitNs = 5 * static_cast<int64_t>(NSEC_PER_SEC);

class CocoaRunningApplication final : public shell::RunningApplication {
  public:
    explicit CocoaRunningApplication(NSRunningApplication* application)
        : application_(application) {}

    int processIdentifier() const override { return [application_ processIdentifier]; }
    void reopen() override {
        // All its windows forward. Activation sends no reopen event, so a copy without a
        // window would come forward showing nothing; and from macOS 14 on it is a request
        // that the system may refuse.
        [application_ activateWithOptions:NSApplicationActivateAllWindows];
        // Opened again the way the Finder and the Dock open it: the running copy gets the
        // reopen event (applicationShouldHandleReopen:hasVisibleWindows:), shows a window
        // and is activated at the user's request.
        NSURL* bundle = [application_ bundleURL];
        if (bundle == nil) return;
        NSWorkspaceOpenConfiguration* configuration = [NSWorkspaceOpenConfiguration configuration];
        [configuration setActivates:YES];
        dispatch_semaphore_t taken = dispatch_semaphore_create(0);
        [[NSWorkspace sharedWorkspace]
            openApplicationAtURL:bundle
                   configuration:configuration
               completionHandler:^(NSRunningApplication* opened, NSError* error) {
                 dispatch_semaphore_signal(taken);
               }];
        // This process ends as soon as this returns; the request must have gone out first.
        // The answer comes on another queue, never this thread's.
        dispatch_semaphore_wait(taken, dispatch_time(DISPATCH_TIME_NOW, kReopenRequestLimitNs));
    }

  private:
    NSRunningApplication* application_;
};

} // namespace

void CocoaToolkit::runInAutoreleasePool(const std::function<void()>& work) {
    @autoreleasepool {
        work();
    }
}

void CocoaToolkit::setRegularActivationPolicy() {
    [[NSApplication sharedApplication] setActivationPolicy:NSApplicationActivationPolicyRegular];
}

void CocoaToolkit::setDelegate(shell::VYNApp& shell) {
    shellObject_ = [VYNApp new];
    [shellObject_ forwardTo:&shell toolkit:this];
    [shellObject_ setStartURL:[NSString stringWithUTF8String:shell.startURL().c_str()]];
    [shellObject_ setAppTitle:[NSString stringWithUTF8String:shell.appTitle().c_str()]];
    [shellObject_ setWindows:[NSMutableArray new]];
    [[NSApplication sharedApplication] setDelegate:shellObject_];
}

void CocoaToolkit::setMainMenu(const shell::MainMenu& menu) {
    installMainMenu(menu, shellObject_);
}

void CocoaToolkit::run() {
    [[NSApplication sharedApplication] run];
}

void CocoaToolkit::terminate() {
    // AppKit tells the delegate (applicationWillTerminate:) and ends the process.
    [[NSApplication sharedApplication] terminate:nil];
}

void CocoaToolkit::performOnMainThread(std::function<void()> work) {
    dispatch_async(dispatch_get_main_queue(), ^{
      work();
    });
}

void CocoaToolkit::runAfter(std::chrono::milliseconds delay, std::function<void()> work) {
    // The main queue runs once the application's loop does, after launching has finished.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(delay.count()) *
                                                        static_cast<int64_t>(NSEC_PER_MSEC)),
                   dispatch_get_main_queue(), ^{
                     work();
                   });
}

void CocoaToolkit::activate() {
    [[NSApplication sharedApplication] activateIgnoringOtherApps:YES];
}

std::shared_ptr<shell::Window> CocoaToolkit::keyWindow() {
    NSWindow* key = [[NSApplication sharedApplication] keyWindow];
    if (key == nil) return nullptr;
    if (auto listed = windowFor(key)) return listed;
    // A window of AppKit's own, such as the About panel: no web view of the shell's.
    return std::make_shared<CocoaWindow>(key, nullptr);
}

std::optional<std::string> CocoaToolkit::bundleIdentifier() {
    return toOptionalString([[NSBundle mainBundle] bundleIdentifier]);
}

int CocoaToolkit::processIdentifier() {
    return [[NSProcessInfo processInfo] processIdentifier];
}

std::vector<std::unique_ptr<shell::RunningApplication>>
CocoaToolkit::runningApplications(const std::string& bundleIdentifier) {
    std::vector<std::unique_ptr<shell::RunningApplication>> copies;
    for (NSRunningApplication* application in [NSRunningApplication
             runningApplicationsWithBundleIdentifier:toNSString(bundleIdentifier)])
        copies.push_back(std::make_unique<CocoaRunningApplication>(application));
    return copies;
}

std::shared_ptr<shell::Window> CocoaToolkit::makeWindow(const shell::WindowSettings& window,
                                                        const shell::WebViewSettings& webView) {
    NSWindow* native = buildWindow(window, webView, shellObject_);
    WKWebView* content = (WKWebView*)[native contentView];
    auto made =
        std::make_shared<CocoaWindow>(native, std::make_unique<CocoaWebView>(content, *this));
    std::erase_if(windows_, [](const auto& known) { return known.expired(); });
    windows_.push_back(made);
    return made;
}

std::vector<shell::Rect> CocoaToolkit::screenFrames() {
    std::vector<shell::Rect> frames;
    for (NSScreen* screen in [NSScreen screens])
        frames.push_back(toRect([screen frame]));
    return frames;
}

std::vector<shell::Rect> CocoaToolkit::screenWorkAreas() {
    // The first screen is the one with the menu bar.
    std::vector<shell::Rect> areas;
    for (NSScreen* screen in [NSScreen screens])
        areas.push_back(toRect([screen visibleFrame]));
    return areas;
}

void CocoaToolkit::openURL(const std::string& url) {
    NSURL* address = [NSURL URLWithString:toNSString(url)];
    if (address != nil) [[NSWorkspace sharedWorkspace] openURL:address];
}

std::optional<std::filesystem::path> CocoaToolkit::downloadsDirectory() {
    NSURL* downloads =
        [[[NSFileManager defaultManager] URLsForDirectory:NSDownloadsDirectory
                                                inDomains:NSUserDomainMask] firstObject];
    if (downloads == nil) return std::nullopt;
    return toPath(downloads);
}

void CocoaToolkit::removeItem(const std::filesystem::path& path) {
    [[NSFileManager defaultManager] removeItemAtURL:toFileURL(path) error:nil];
}

std::shared_ptr<CocoaWindow> CocoaToolkit::windowFor(NSWindow* window) const {
    if (window == nil) return nullptr;
    for (const auto& known : windows_) {
        auto listed = known.lock();
        if (listed && listed->native() == window) return listed;
    }
    return nullptr;
}

CocoaWebView* CocoaToolkit::webViewFor(WKWebView* webView) const {
    if (webView == nil) return nullptr;
    for (const auto& known : windows_) {
        auto listed = known.lock();
        if (!listed) continue;
        auto* wrapper = static_cast<CocoaWebView*>(listed->webView());
        if (wrapper != nullptr && wrapper->native() == webView) return wrapper;
    }
    return nullptr;
}

CocoaToolkit& processCocoaToolkit() {
    static CocoaToolkit* toolkit = new CocoaToolkit();
    return *toolkit;
}

shell::Toolkit& cocoaToolkit() {
    return processCocoaToolkit();
}

} // namespace vyn::cocoa
