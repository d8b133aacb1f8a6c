// The UI delegate of every web view: the page's alert, confirm and prompt dialogs, its file
// panels, and its requests for new windows.
#import "shell/cocoa/cocoa_vyn_app_internal.h"

#import "shell/cocoa/cocoa_values.h"

namespace shell = vyn::shell;
namespace cocoa = vyn::cocoa;

namespace {

NSArray<NSURL*>* fileURLsFrom(const shell::ChosenFiles& files) {
    if (!files) return nil;
    NSMutableArray<NSURL*>* urls = [NSMutableArray new];
    for (const auto& path : *files)
        [urls addObject:cocoa::toFileURL(path)];
    return urls;
}

} // namespace

@implementation VYNApp (UIDelegate)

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
    _shell->createWebView(cocoa::navigationActionFrom(navigationAction));
    [self mirrorWindows];
    // The opening page never gets a handle on the new window.
    return nil;
}

@end
