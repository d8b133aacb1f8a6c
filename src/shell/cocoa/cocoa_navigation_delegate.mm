// The navigation delegate of every web view: WebKit's policy decisions, navigations that
// become downloads, and the end of a web process, put to the shell and answered as it
// decides.
#import "shell/cocoa/cocoa_vyn_app_internal.h"

#import "shell/cocoa/cocoa_values.h"

namespace shell = vyn::shell;
namespace cocoa = vyn::cocoa;

namespace {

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

} // namespace

namespace vyn::cocoa {

shell::NavigationAction navigationActionFrom(WKNavigationAction* action) {
    shell::NavigationAction read;
    NSURL* url = [[action request] URL];
    if (url != nil) read.url = toStdString([url absoluteString]);
    WKFrameInfo* target = [action targetFrame];
    read.targetFrame = target == nil          ? shell::TargetFrame::none
                       : [target isMainFrame] ? shell::TargetFrame::main
                                              : shell::TargetFrame::sub;
    read.shouldPerformDownload = [action shouldPerformDownload];
    return read;
}

} // namespace vyn::cocoa

@implementation VYNApp (NavigationDelegate)

- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)navigationAction
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler {
    decisionHandler(webKitPolicy<WKNavigationActionPolicy>(
        _shell->decidePolicyForNavigationAction(cocoa::navigationActionFrom(navigationAction))));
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

- (void)webViewWebContentProcessDidTerminate:(WKWebView*)webView {
    if (cocoa::CocoaWebView* crashed = _toolkit->webViewFor(webView))
        _shell->webContentProcessDidTerminate(*crashed);
}

@end
