// Must fail the syntax check: a delegate method whose name differs from the protocol's
// would compile on the platform and never be called.
#import <WebKit/WebKit.h>

@interface Delegate : NSObject <WKNavigationDelegate>
@end

@implementation Delegate
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)navigationAction
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler {
}
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationResponse:(WKNavigationResponse*)navigationResponse
                      decisionHandler:(void (^)(WKNavigationResponsePolicy))decisionHandler {
}
- (void)webView:(WKWebView*)webView
     navigationAction:(WKNavigationAction*)navigationAction
    didBecomeDownload:(WKDownload*)download {
}
- (void)webView:(WKWebView*)webView
    navigationResponse:(WKNavigationResponse*)navigationResponse
     didBecomeDownload:(WKDownload*)download {
}
- (void)webViewWebContentProcessDidTerminated:(WKWebView*)webView {
}
@end
