// The application's delegate: launching, reopening from the Dock and terminating.
#import "shell/cocoa/cocoa_vyn_app_internal.h"

@implementation VYNApp (ApplicationDelegate)

- (void)applicationDidFinishLaunching:(NSNotification*)notification {
    _shell->applicationDidFinishLaunching();
    [self mirrorWindows];
}

- (BOOL)applicationShouldTerminateAfterLastWindowClosed:(NSApplication*)sender {
    return _shell->applicationShouldTerminateAfterLastWindowClosed() ? YES : NO;
}

// AppKit's flag counts miniaturised windows as visible; the shell tells them apart, and
// answers NO when it has restored or opened a window itself.
- (BOOL)applicationShouldHandleReopen:(NSApplication*)sender hasVisibleWindows:(BOOL)flag {
    const bool handled = _shell->applicationShouldHandleReopen(flag);
    [self mirrorWindows];
    return handled ? YES : NO;
}

- (void)applicationWillTerminate:(NSNotification*)notification {
    _shell->applicationWillTerminate();
}

@end
