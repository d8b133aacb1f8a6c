// The shell object's operations, in the order of its method list. Each one turns what AppKit
// or WebKit hands over into the portable shell's terms, forwards it, and turns the answer
// back; the portable shell object makes every decision.
#import "shell/cocoa/cocoa_vyn_app.h"

#import "shell/cocoa/cocoa_toolkit.h"
#import "shell/cocoa/cocoa_values.h"

#include "shell/vyn_app.hpp"

#include <algorithm>
#include <vector>

namespace {

namespace shell = vyn::shell;
namespace cocoa = vyn::cocoa;

shell::NavigationAction navigationActionFrom(WKNavigationAction* action) {
    shell::NavigationAction read;
    NSURL* url = [[action request] URL];
    if (url != nil) read.url = cocoa::toStdString([url absoluteString]);
    WKFrameInfo* target = [action targetFrame];
    read.targetFrame = target == nil          ? shell::TargetFrame::none
                       : [target isMainFrame] ? shell::TargetFrame::main
                                              : shell::TargetFrame::sub;
    read.shouldPerformDownload = [action shouldPerformDownload];
    return read;
}

// The shell's values are WebKit's own, for actions and responses alike.
static_assert(WKNavigationActionPolicyCancel == int(shell::NavigationPolicy::cancel) &&
              WKNavigationActionPolicyAllow == int(shell::NavigationPolicy::allow) &&
              WKNavigationActionPolicyDownload == int(shell::NavigationPolicy::download));
static_assert(WKNavigationResponsePolicyCancel == int(shell::NavigationPolicy::cancel) &&
              WKNavigationResponsePolicyAllow == int(shell::NavigationPolicy::allow) &&
              WKNavigationResponsePolicyDownload == int(shell::NavigationPolicy::download));

template <typename WebKitPolicy> WebKitPolicy webKitPolicy(shell::NavigationPolicy policy) {
    return static_cast<WebKitPolicy>(policy);
}

shell::NavigationResponse navigationResponseFrom(WKNavigationResponse* navigationResponse) {
    shell::NavigationResponse read;
    NSURLResponse* response = [navigationResponse response];
    read.isHTTP = [response isKindOfClass:[NSHTTPURLResponse class]];
    if (read.isHTTP)
        read.contentDisposition = cocoa::toOptionalString(
            [(NSHTTPURLResponse*)response valueForHTTPHeaderField:@"Content-Disposition"]);
    read.canShowMIMEType = [navigationResponse canShowMIMEType];
    return read;
}

NSArray<NSURL*>* fileURLsFrom(const shell::ChosenFiles& files) {
    if (!files) return nil;
    NSMutableArray<NSURL*>* urls = [NSMutableArray new];
    for (const auto& path : *files)
        [urls addObject:cocoa::toFileURL(path)];
    return urls;
}

} // namespace

@interface VYNApp () {
    shell::VYNApp* _shell;
    cocoa::CocoaToolkit* _toolkit;
}
@end

@interface VYNApp (WindowList)
- (void)mirrorWindows;
@end

@implementation VYNApp

- (NSWindow*)openWindow:(NSString*)address {
    const auto window = _shell->openWindow(cocoa::toStdString(address));
    [self mirrorWindows];
    return static_cast<cocoa::CocoaWindow&>(*window).native();
}

- (void)applicationDidFinishLaunching:(NSNotification*)notification {
    _shell->applicationDidFinishLaunching();
    [self mirrorWindows];
}

- (BOOL)applicationShouldTerminateAfterLastWindowClosed:(NSApplication*)sender {
    return _shell->applicationShouldTerminateAfterLastWindowClosed() ? YES : NO;
}

- (BOOL)applicationShouldHandleReopen:(NSApplication*)sender hasVisibleWindows:(BOOL)flag {
    const bool handled = _shell->applicationShouldHandleReopen(flag);
    [self mirrorWindows];
    return handled ? YES : NO;
}

- (void)applicationWillTerminate:(NSNotification*)notification {
    _shell->applicationWillTerminate();
}

- (void)newWindow:(id)sender {
    _shell->newWindow();
    [self mirrorWindows];
}

- (void)showAbout:(id)sender {
    _shell->showAbout();
}

- (void)reloadPage:(id)sender {
    _shell->reloadPage();
}

- (void)windowWillClose:(NSNotification*)notification {
    NSWindow* closing = [notification object];
    const auto window = _toolkit->windowFor(closing);
    if (!window) return;
    _shell->windowWillClose(*window);
    [self mirrorWindows];
    // AppKit goes on closing the window after this returns; the last reference to it goes
    // only once that is done.
    [[NSRunLoop mainRunLoop] performBlock:^{
      (void)closing;
    }];
}

- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message {
    shell::ScriptMessage received;
    received.body = cocoa::toPageValue([message body]);
    received.webView = _toolkit->webViewFor([message webView]);
    _shell->didReceiveScriptMessage(received);
}

- (void)webView:(WKWebView*)webView
    runJavaScriptAlertPanelWithMessage:(NSString*)message
                      initiatedByFrame:(WKFrameInfo*)frame
                     completionHandler:(void (^)(void))completionHandler {
    cocoa::CocoaWebView* asking = _toolkit->webViewFor(webView);
    if (asking == nullptr) {
        completionHandler();
        return;
    }
    _shell->runJavaScriptAlertPanel(*asking, cocoa::toStdString(message),
                                    [completionHandler] { completionHandler(); });
}

- (void)webView:(WKWebView*)webView
    runJavaScriptConfirmPanelWithMessage:(NSString*)message
                        initiatedByFrame:(WKFrameInfo*)frame
                       completionHandler:(void (^)(BOOL result))completionHandler {
    cocoa::CocoaWebView* asking = _toolkit->webViewFor(webView);
    if (asking == nullptr) {
        completionHandler(NO);
        return;
    }
    _shell->runJavaScriptConfirmPanel(
        *asking, cocoa::toStdString(message),
        [completionHandler](bool confirmed) { completionHandler(confirmed ? YES : NO); });
}

- (void)webView:(WKWebView*)webView
    runJavaScriptTextInputPanelWithPrompt:(NSString*)prompt
                              defaultText:(NSString*)defaultText
                         initiatedByFrame:(WKFrameInfo*)frame
                        completionHandler:(void (^)(NSString* result))completionHandler {
    cocoa::CocoaWebView* asking = _toolkit->webViewFor(webView);
    if (asking == nullptr) {
        completionHandler(nil);
        return;
    }
    _shell->runJavaScriptTextInputPanel(
        *asking, cocoa::toStdString(prompt), cocoa::toOptionalString(defaultText),
        [completionHandler](std::optional<std::string> answer) {
            completionHandler(answer ? cocoa::toNSString(*answer) : nil);
        });
}

- (void)webView:(WKWebView*)webView
    runOpenPanelWithParameters:(WKOpenPanelParameters*)parameters
              initiatedByFrame:(WKFrameInfo*)frame
             completionHandler:(void (^)(NSArray<NSURL*>* URLs))completionHandler {
    cocoa::CocoaWebView* asking = _toolkit->webViewFor(webView);
    if (asking == nullptr) {
        completionHandler(nil);
        return;
    }
    _shell->runOpenPanel(
        *asking, [parameters allowsMultipleSelection],
        [completionHandler](shell::ChosenFiles files) { completionHandler(fileURLsFrom(files)); });
}

- (WKWebView*)webView:(WKWebView*)webView
    createWebViewWithConfiguration:(WKWebViewConfiguration*)configuration
               forNavigationAction:(WKNavigationAction*)navigationAction
                    windowFeatures:(WKWindowFeatures*)windowFeatures {
    _shell->createWebView(navigationActionFrom(navigationAction));
    [self mirrorWindows];
    // The opening page never gets a handle on the new window.
    return nil;
}

- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)navigationAction
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler {
    decisionHandler(webKitPolicy<WKNavigationActionPolicy>(
        _shell->decidePolicyForNavigationAction(navigationActionFrom(navigationAction))));
}

- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationResponse:(WKNavigationResponse*)navigationResponse
                      decisionHandler:(void (^)(WKNavigationResponsePolicy))decisionHandler {
    decisionHandler(webKitPolicy<WKNavigationResponsePolicy>(
        _shell->decidePolicyForNavigationResponse(navigationResponseFrom(navigationResponse))));
}

- (void)webView:(WKWebView*)webView
    navigationResponse:(WKNavigationResponse*)navigationResponse
     didBecomeDownload:(WKDownload*)download {
    [download setDelegate:self];
}

- (void)webView:(WKWebView*)webView
     navigationAction:(WKNavigationAction*)navigationAction
    didBecomeDownload:(WKDownload*)download {
    [download setDelegate:self];
}

- (void)download:(WKDownload*)download
    decideDestinationUsingResponse:(NSURLResponse*)response
                 suggestedFilename:(NSString*)suggestedFilename
                 completionHandler:(void (^)(NSURL* destination))completionHandler {
    _shell->decideDownloadDestination(
        _toolkit->webViewFor([download webView]), cocoa::toOptionalString(suggestedFilename),
        [completionHandler](shell::ChosenDestination chosen) {
            completionHandler(chosen ? cocoa::toFileURL(*chosen) : nil);
        });
}

- (void)download:(WKDownload*)download
    didFailWithError:(NSError*)error
          resumeData:(NSData*)resumeData {
    static_assert(NSURLErrorCancelled == shell::kDownloadCancelledCode,
                  "the shell tells a cancelled download by the system's own code");
    shell::DownloadFailure failure;
    failure.code = [error code];
    failure.description = cocoa::toStdString([error localizedDescription]);
    _shell->downloadDidFail(failure);
}

- (void)webViewWebContentProcessDidTerminate:(WKWebView*)webView {
    if (cocoa::CocoaWebView* crashed = _toolkit->webViewFor(webView))
        _shell->webContentProcessDidTerminate(*crashed);
}

@end

@implementation VYNApp (Forwarding)

- (void)forwardTo:(shell::VYNApp*)shell toolkit:(cocoa::CocoaToolkit*)toolkit {
    _shell = shell;
    _toolkit = toolkit;
}

@end

@implementation VYNApp (WindowList)

// Keeps `windows` the same list, in the same order, as the portable shell's: windows it no
// longer holds leave, windows it opened are appended.
- (void)mirrorWindows {
    std::vector<NSWindow*> open;
    for (const auto& window : _shell->windows())
        open.push_back(static_cast<cocoa::CocoaWindow&>(*window).native());
    NSMutableArray<NSWindow*>* listed = [self windows];
    for (NSWindow* window in [listed copy])
        if (std::find(open.begin(), open.end(), window) == open.end()) [listed removeObject:window];
    for (NSWindow* window : open)
        if (![listed containsObject:window]) [listed addObject:window];
}

@end
