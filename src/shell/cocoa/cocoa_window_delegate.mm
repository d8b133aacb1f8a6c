// The delegate of every window: a window that closes leaves the shell's window list.
#import "shell/cocoa/cocoa_vyn_app_internal.h"

@implementation VYNApp (WindowDelegate)

- (void)windowWillClose:(NSNotification*)notification {
    NSWindow* closing = [notification object];
    const auto window = _toolkit->windowFor(closing);
    if (!window) return;
    _shell->windowWillClose(*window);
    [self mirrorWindows];
    // Its frame is saved by now; the name goes free for the next first window, which may
    // open before AppKit has let go of this one.
    [closing setFrameAutosaveName:@""];
    // AppKit goes on closing the window after this returns; the last reference to it goes
    // only once that is done.
    [[NSRunLoop mainRunLoop] performBlock:^{
      (void)closing;
    }];
}

@end
