// The shell object itself: the operations of the menu and of the toolkit, where every face
// forwards, and the window list. Its delegate faces are in the files named after them.
#import "shell/cocoa/cocoa_vyn_app_internal.h"

#import "shell/cocoa/cocoa_values.h"

#include <algorithm>
#include <vector>

namespace cocoa = vyn::cocoa;

@implementation VYNApp

- (NSWindow*)openWindow:(NSString*)address {
    const auto window = _shell->openWindow(cocoa::toStdString(address));
    [self mirrorWindows];
    return static_cast<cocoa::CocoaWindow&>(*window).native();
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

@implementation VYNApp (Forwarding)

- (void)forwardTo:(vyn::shell::VYNApp*)shell toolkit:(cocoa::CocoaToolkit*)toolkit {
    _shell = shell;
    _toolkit = toolkit;
}

@end
