// The script message handler "vyn": what a page posts goes to the shell as a page value.
#import "shell/cocoa/cocoa_vyn_app_internal.h"

#import "shell/cocoa/cocoa_values.h"

@implementation VYNApp (ScriptMessageHandler)

- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message {
    vyn::shell::ScriptMessage received;
    received.body = vyn::cocoa::toPageValue([message body]);
    received.webView = _toolkit->webViewFor([message webView]);
    _shell->didReceiveScriptMessage(received);
}

@end
