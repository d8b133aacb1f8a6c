// Windows and their web views: how one is built, and the calls the portable shell makes on
// it while it places, shows, reloads and closes it.
#import "shell/cocoa/cocoa_window.h"

#import "shell/cocoa/cocoa_toolkit.h"
#import "shell/cocoa/cocoa_values.h"
#import "shell/cocoa/cocoa_vyn_app_internal.h"

#include "shell/window_settings.hpp"

namespace vyn::cocoa {
namespace {

NSWindowStyleMask styleMaskFrom(std::uint64_t bits) {
    NSWindowStyleMask mask = 0;
    if (bits & shell::kStyleTitled) mask |= NSWindowStyleMaskTitled;
    if (bits & shell::kStyleClosable) mask |= NSWindowStyleMaskClosable;
    if (bits & shell::kStyleMiniaturizable) mask |= NSWindowStyleMaskMiniaturizable;
    if (bits & shell::kStyleResizable) mask |= NSWindowStyleMaskResizable;
    return mask;
}

WKWebViewConfiguration* configurationFor(const shell::WebViewSettings& settings,
                                         VYNApp* shellObject) {
    // A configuration of its own for every web view: closing one window then lets go of
    // the handler in that window alone.
    WKWebViewConfiguration* configuration = [WKWebViewConfiguration new];
    WKUserContentController* controller = [configuration userContentController];
    [controller addScriptMessageHandler:shellObject
                                   name:toNSString(settings.scriptMessageHandlerName)];
    const shell::UserScript& script = settings.userScript;
    WKUserScript* userScript = [[WKUserScript alloc]
          initWithSource:toNSString(script.source)
           injectionTime:script.atDocumentStart ? WKUserScriptInjectionTimeAtDocumentStart
                                                : WKUserScriptInjectionTimeAtDocumentEnd
        forMainFrameOnly:script.forMainFrameOnly ? YES : NO];
    [controller addUserScript:userScript];
    return configuration;
}

WKWebView* webViewFor(const shell::WebViewSettings& settings, VYNApp* shellObject) {
    const NSRect frame = NSMakeRect(0, 0, settings.frameSize.width, settings.frameSize.height);
    WKWebView* webView = [[WKWebView alloc] initWithFrame:frame
                                            configuration:configurationFor(settings, shellObject)];
    [webView setUIDelegate:shellObject];
    [webView setNavigationDelegate:shellObject];
    if (settings.followsWindowSize)
        [webView setAutoresizingMask:NSViewWidthSizable | NSViewHeightSizable];
    // The property exists from macOS 13.3 on; earlier systems let the inspector attach
    // without it.
    if (settings.inspectable && [webView respondsToSelector:@selector(setInspectable:)])
        [webView setValue:@YES forKey:@"inspectable"];
    return webView;
}

} // namespace

NSWindow* buildWindow(const shell::WindowSettings& settings,
                      const shell::WebViewSettings& webViewSettings, VYNApp* shellObject) {
    const NSRect content =
        NSMakeRect(0, 0, settings.contentSize.width, settings.contentSize.height);
    NSWindow* window = [[NSWindow alloc] initWithContentRect:content
                                                   styleMask:styleMaskFrom(settings.styleMask)
                                                     backing:NSBackingStoreBuffered
                                                       defer:NO];
    [window setTitle:toNSString(settings.title)];
    [window setMinSize:toNSSize(settings.minSize)];
    // The shell's window list decides how long a window lives, not its closing.
    [window setReleasedWhenClosed:NO];
    [window setDelegate:shellObject];
    [window setTabbingMode:settings.allowsTabbing ? NSWindowTabbingModeAutomatic
                                                  : NSWindowTabbingModeDisallowed];
    WKWebView* webView = webViewFor(webViewSettings, shellObject);
    [window setContentView:webView];
    // Typing and the Edit menu's shortcuts reach the page at once, without a click first:
    // the web view has the keyboard focus now and whenever the window is shown anew.
    [window setInitialFirstResponder:webView];
    [window makeFirstResponder:webView];
    return window;
}

CocoaWebView::CocoaWebView(WKWebView* webView, const CocoaToolkit& toolkit)
    : webView_(webView), toolkit_(toolkit) {}

void CocoaWebView::load(const std::string& url) {
    // Every caller passes an absolute address; one that does not parse leaves the window
    // empty.
    NSURL* address = [NSURL URLWithString:toNSString(url)];
    if (address == nil) return;
    [webView_ loadRequest:[NSURLRequest requestWithURL:address]];
}

void CocoaWebView::reload() {
    [webView_ reload];
}

shell::Rect CocoaWebView::bounds() const {
    return toRect([webView_ bounds]);
}

std::shared_ptr<shell::Window> CocoaWebView::window() const {
    return toolkit_.windowFor([webView_ window]);
}

void CocoaWebView::removeScriptMessageHandler(const std::string& name) {
    [[[webView_ configuration] userContentController]
        removeScriptMessageHandlerForName:toNSString(name)];
}

CocoaWindow::CocoaWindow(NSWindow* window, std::unique_ptr<CocoaWebView> webView)
    : window_(window), webView_(std::move(webView)) {}

shell::WebView* CocoaWindow::webView() const {
    if (webView_ == nullptr || ![[window_ contentView] isKindOfClass:[WKWebView class]])
        return nullptr;
    return webView_.get();
}

shell::Rect CocoaWindow::frame() const {
    return toRect([window_ frame]);
}

void CocoaWindow::setFrame(const shell::Rect& frame) {
    [window_ setFrame:toNSRect(frame) display:YES];
}

void CocoaWindow::setFrameOrigin(shell::Point origin) {
    [window_ setFrameOrigin:toNSPoint(origin)];
}

void CocoaWindow::setFrameAutosaveName(const std::string& name) {
    NSString* autosaveName = toNSString(name);
    if ([window_ setFrameAutosaveName:autosaveName]) return;
    // Refused while another window still holds the name: a closed window that AppKit has
    // not let go of yet. Its frame is saved already; the name moves to this window, or this
    // window's frame would never be kept.
    for (NSWindow* holder in [[NSApplication sharedApplication] windows]) {
        if (holder != window_ && [[holder frameAutosaveName] isEqualToString:autosaveName])
            [holder setFrameAutosaveName:@""];
    }
    [window_ setFrameAutosaveName:autosaveName];
}

bool CocoaWindow::setFrameUsingName(const std::string& name) {
    return [window_ setFrameUsingName:toNSString(name)];
}

void CocoaWindow::center() {
    [window_ center];
}

void CocoaWindow::setMinSize(shell::Size minSize) {
    [window_ setMinSize:NSMakeSize(minSize.width, minSize.height)];
}

bool CocoaWindow::isMiniaturized() const {
    return [window_ isMiniaturized];
}

void CocoaWindow::deminiaturize() {
    [window_ deminiaturize:nil];
}

void CocoaWindow::makeKeyAndOrderFront() {
    [window_ makeKeyAndOrderFront:nil];
    // The shell has listed the window by now: the shell object's `windows` follows, however
    // the window came (the first one opens from the launcher's call, not from AppKit's).
    id delegate = [window_ delegate];
    if ([delegate isKindOfClass:[VYNApp class]]) [(VYNApp*)delegate mirrorWindows];
}

} // namespace vyn::cocoa
