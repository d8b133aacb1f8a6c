#import "shell/cocoa/cocoa_menu.h"

#import "shell/cocoa/cocoa_values.h"
#import "shell/cocoa/cocoa_vyn_app.h"

// AppKit answers undo: and redo: (the key window hands them to the undo manager of its
// first responder) without declaring them in a public header; declared here, the two
// selectors are checked like every other.
@protocol VYNStandardEditActions
- (void)undo:(id)sender;
- (void)redo:(id)sender;
@end

namespace vyn::cocoa {
namespace {

// Spelt out, so that the compiler checks every selector against AppKit's declarations.
SEL selectorFor(shell::MenuAction action) {
    using shell::MenuAction;
    switch (action) {
    case MenuAction::showAbout:
        return @selector(showAbout:);
    case MenuAction::hide:
        return @selector(hide:);
    case MenuAction::hideOtherApplications:
        return @selector(hideOtherApplications:);
    case MenuAction::unhideAllApplications:
        return @selector(unhideAllApplications:);
    case MenuAction::terminate:
        return @selector(terminate:);
    case MenuAction::newWindow:
        return @selector(newWindow:);
    case MenuAction::performClose:
        return @selector(performClose:);
    case MenuAction::undo:
        return @selector(undo:);
    case MenuAction::redo:
        return @selector(redo:);
    case MenuAction::cut:
        return @selector(cut:);
    case MenuAction::copy:
        return @selector(copy:);
    case MenuAction::paste:
        return @selector(paste:);
    case MenuAction::selectAll:
        return @selector(selectAll:);
    case MenuAction::reloadPage:
        return @selector(reloadPage:);
    case MenuAction::toggleFullScreen:
        return @selector(toggleFullScreen:);
    case MenuAction::performMiniaturize:
        return @selector(performMiniaturize:);
    case MenuAction::performZoom:
        return @selector(performZoom:);
    case MenuAction::arrangeInFront:
        return @selector(arrangeInFront:);
    }
    return nullptr;
}

NSEventModifierFlags modifierFlagsFrom(std::uint64_t mask) {
    NSEventModifierFlags flags = 0;
    if (mask & shell::kModifierShift) flags |= NSEventModifierFlagShift;
    if (mask & shell::kModifierControl) flags |= NSEventModifierFlagControl;
    if (mask & shell::kModifierOption) flags |= NSEventModifierFlagOption;
    if (mask & shell::kModifierCommand) flags |= NSEventModifierFlagCommand;
    return flags;
}

NSMenuItem* itemFrom(const shell::MenuItem& item, VYNApp* shellObject) {
    if (item.isSeparator) return [NSMenuItem separatorItem];
    NSMenuItem* menuItem =
        vynMenuItem(toNSString(item.title), selectorFor(item.action),
                    toNSString(item.keyEquivalent), modifierFlagsFrom(item.modifierMask));
    if (item.target == shell::MenuTarget::shell) [menuItem setTarget:shellObject];
    return menuItem;
}

} // namespace

NSMenuItem* vynMenuItem(NSString* title, SEL action, NSString* keyEquivalent,
                        NSEventModifierFlags modifierMask) {
    NSMenuItem* item =
        [[NSMenuItem alloc] initWithTitle:title
                                   action:action
                            keyEquivalent:keyEquivalent != nil ? keyEquivalent : @""];
    if (modifierMask != 0) [item setKeyEquivalentModifierMask:modifierMask];
    return item;
}

void installMainMenu(const shell::MainMenu& menu, VYNApp* shellObject) {
    NSApplication* application = [NSApplication sharedApplication];
    NSMenu* mainMenu = [NSMenu new];
    NSMutableArray<NSMenu*>* menus = [NSMutableArray new];
    for (const shell::Menu& source : menu.menus) {
        NSMenu* submenu = [[NSMenu alloc] initWithTitle:toNSString(source.title)];
        for (const shell::MenuItem& item : source.items)
            [submenu addItem:itemFrom(item, shellObject)];
        [menus addObject:submenu];
    }
    if (menu.windowsMenu < menu.menus.size())
        [application setWindowsMenu:[menus objectAtIndex:menu.windowsMenu]];
    for (NSMenu* submenu in menus) {
        NSMenuItem* holder = [NSMenuItem new];
        [holder setSubmenu:submenu];
        [mainMenu addItem:holder];
    }
    [application setMainMenu:mainMenu];
}

} // namespace vyn::cocoa
