#pragma once
// The shell object as AppKit and WebKit see it: the application's delegate and the
// delegate of every window, web view and download, and the script message handler "vyn".
// Each operation forwards to the portable shell object (shell/vyn_app.hpp), which decides.
#import <AppKit/AppKit.h>
#import <WebKit/WebKit.h>

namespace vyn::shell {
class VYNApp;
}
namespace vyn::cocoa {
class CocoaToolkit;
}

@interface VYNApp : NSObject <NSApplicationDelegate, NSWindowDelegate, WKUIDelegate,
                              WKNavigationDelegate, WKScriptMessageHandler, WKDownloadDelegate>

// The address every window that the shell opens by itself loads.
@property(atomic, strong) NSString* startURL;
// The title of the application menu and of every window.
@property(atomic, strong) NSString* appTitle;
// The open windows, in the order in which they were opened.
@property(atomic, strong) NSMutableArray<NSWindow*>* windows;

- (NSWindow*)openWindow:(NSString*)address;
- (void)newWindow:(id)sender;
- (void)showAbout:(id)sender;
- (void)reloadPage:(id)sender;

@end

@interface VYNApp (Forwarding)
// Where the operations go: the portable shell object, over this toolkit. Both outlive
// the shell object.
- (void)forwardTo:(vyn::shell::VYNApp*)shell toolkit:(vyn::cocoa::CocoaToolkit*)toolkit;
@end
