#pragma once
// The shell object as AppKit and WebKit see it: one object that is the application's
// delegate and the delegate of every window, web view and download, and the script message
// handler "vyn". Each of those faces is a category in a file named after its concern; every
// operation forwards to the portable shell object (shell/vyn_app.hpp), which decides.
#import <AppKit/AppKit.h>
#import <WebKit/WebKit.h>

namespace vyn::shell {
class VYNApp;
}
namespace vyn::cocoa {
class CocoaToolkit;
}

@interface VYNApp : NSObject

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

// cocoa_application_delegate.mm
@interface VYNApp (ApplicationDelegate) <NSApplicationDelegate>
@end

// cocoa_window_delegate.mm
@interface VYNApp (WindowDelegate) <NSWindowDelegate>
@end

// cocoa_navigation_delegate.mm
@interface VYNApp (NavigationDelegate) <WKNavigationDelegate>
@end

// cocoa_ui_delegate.mm: the page's dialogs, file panels and requests for new windows.
@interface VYNApp (UIDelegate) <WKUIDelegate>
@end

// cocoa_download_delegate.mm
@interface VYNApp (DownloadDelegate) <WKDownloadDelegate>
@end

// cocoa_script_message_handler.mm
@interface VYNApp (ScriptMessageHandler) <WKScriptMessageHandler>
@end
