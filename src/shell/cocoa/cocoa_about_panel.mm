// The standard About panel with the shell's credits and copyright line; the application's
// name, icon and version come from the bundle.
#import "shell/cocoa/cocoa_toolkit.h"

#import "shell/cocoa/cocoa_values.h"

namespace vyn::cocoa {
namespace {

NSColor* colourFrom(shell::TextColour colour) {
    switch (colour) {
    case shell::TextColour::secondaryLabel:
        return [NSColor secondaryLabelColor];
    case shell::TextColour::label:
        break;
    }
    return [NSColor labelColor];
}

NSAttributedString* runFrom(const shell::TextRun& run, NSParagraphStyle* paragraph) {
    NSFont* font = run.bold ? [NSFont boldSystemFontOfSize:run.pointSize]
                            : [NSFont systemFontOfSize:run.pointSize];
    NSDictionary<NSAttributedStringKey, id>* attributes = @{
        NSFontAttributeName : font,
        NSParagraphStyleAttributeName : paragraph,
        NSForegroundColorAttributeName : colourFrom(run.colour),
    };
    return [[NSAttributedString alloc] initWithString:toNSString(run.text) attributes:attributes];
}

} // namespace

void CocoaToolkit::showAboutPanel(const shell::AboutPanel& panel) {
    NSMutableParagraphStyle* centred = [NSMutableParagraphStyle new];
    [centred setAlignment:NSTextAlignmentCenter];
    NSMutableAttributedString* credits = [NSMutableAttributedString new];
    for (const shell::TextRun& run : panel.credits)
        [credits appendAttributedString:runFrom(run, centred)];
    NSDictionary<NSAboutPanelOptionKey, id>* options = @{
        NSAboutPanelOptionCredits : credits,
        @"Copyright" : toNSString(panel.copyright),
    };
    [[NSApplication sharedApplication] orderFrontStandardAboutPanelWithOptions:options];
}

} // namespace vyn::cocoa
