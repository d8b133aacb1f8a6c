// The delegate of every window: a window that closes leaves the shell's window list.
#import "shell/cocoa/cocoa_vyn_app_internal.h"

@implementation VYNApp (WindowDelegate)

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

@end
