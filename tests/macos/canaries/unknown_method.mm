// Must fail the syntax check: a message no interface of the receiver's class declares.
#import <AppKit/AppKit.h>

void centreWindow(NSWindow* window) {
    [window centre];
}
