#pragma once
// What the faces of the shell object share, each in a file of its own: where they forward,
// the window list they keep in step, and how a navigation action reads in the portable
// shell's terms.
#import "shell/cocoa/cocoa_vyn_app.h"

#import "shell/cocoa/cocoa_toolkit.h"

#include "shell/navigation_policy.hpp"
#include "shell/vyn_app.hpp"

@interface VYNApp () {
    vyn::shell::VYNApp* _shell;
    vyn::cocoa::CocoaToolkit* _toolkit;
}

// Keeps `windows` the same list, in the same order, as the portable shell's: windows it no
// longer holds leave, windows it opened are appended.
- (void)mirrorWindows;

@end

namespace vyn::cocoa {

shell::NavigationAction navigationActionFrom(WKNavigationAction* action);

} // namespace vyn::cocoa
