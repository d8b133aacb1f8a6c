// The starting window: the application's icon and name, a sentence and an indeterminate
// progress bar, shown from the application's own loop while the back-end starts.
#import "shell/cocoa/cocoa_toolkit.h"

#import "shell/cocoa/cocoa_values.h"

namespace vyn::cocoa {
namespace {

constexpr CGFloat kWidth = 380;
constexpr CGFloat kHeight = 112;
constexpr CGFloat kIcon = 64;
constexpr CGFloat kMargin = 20;

NSTextField* label(const std::string& text, NSFont* font, NSRect frame) {
    NSTextField* field = [NSTextField labelWithString:toNSString(text)];
    [field setFont:font];
    [field setFrame:frame];
    return field;
}

} // namespace

void CocoaToolkit::showStartingWindow(const shell::StartingWindow& spec) {
    if (startingWindow_ != nil) return;
    NSApplication* application = [NSApplication sharedApplication];
    NSWindow* window = [[NSWindow alloc] initWithContentRect:NSMakeRect(0, 0, kWidth, kHeight)
                                                   styleMask:NSWindowStyleMaskTitled
                                                     backing:NSBackingStoreBuffered
                                                       defer:NO];
    [window setTitle:toNSString(spec.message)];
    [window setReleasedWhenClosed:NO];
    NSView* content = [window contentView];

    NSImageView* icon = [[NSImageView alloc]
        initWithFrame:NSMakeRect(kMargin, (kHeight - kIcon) / 2, kIcon, kIcon)];
    [icon setImage:[application applicationIconImage]];
    [content addSubview:icon];

    const CGFloat left = kMargin * 2 + kIcon;
    const CGFloat width = kWidth - left - kMargin;
    [content addSubview:label(spec.title, [NSFont boldSystemFontOfSize:15],
                              NSMakeRect(left, kHeight - 38, width, 20))];
    [content addSubview:label(spec.message, [NSFont systemFontOfSize:13],
                              NSMakeRect(left, kHeight - 62, width, 18))];
    NSProgressIndicator* bar =
        [[NSProgressIndicator alloc] initWithFrame:NSMakeRect(left, 22, width, 20)];
    [bar setStyle:NSProgressIndicatorStyleBar];
    [bar setIndeterminate:YES];
    [content addSubview:bar];
    [bar startAnimation:nil];

    [window center];
    [window makeKeyAndOrderFront:nil];
    [application activateIgnoringOtherApps:YES];
    startingWindow_ = window;
}

void CocoaToolkit::closeStartingWindow() {
    if (startingWindow_ == nil) return;
    [startingWindow_ orderOut:nil];
    [startingWindow_ close];
    startingWindow_ = nil;
}

} // namespace vyn::cocoa
