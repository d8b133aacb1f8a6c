#pragma once
// The menu bar on AppKit.
#import <AppKit/AppKit.h>

#include "shell/main_menu.hpp"

@class VYNApp;

namespace vyn::cocoa {

// A menu item; a `modifierMask` of 0 keeps AppKit's default, Command alone.
NSMenuItem* vynMenuItem(NSString* title, SEL action, NSString* keyEquivalent,
                        NSEventModifierFlags modifierMask);

// Builds the menus of `menu` and installs them as the application's menu bar, with the
// windows menu. Items aimed at the shell get `shellObject` as their target; the others go
// along the responder chain.
void installMainMenu(const shell::MainMenu& menu, VYNApp* shellObject);

} // namespace vyn::cocoa
