// Must fail the syntax check: a misspelt action selector.
#import <AppKit/AppKit.h>

SEL zoomAction() {
    return @selector(performZooom:);
}
