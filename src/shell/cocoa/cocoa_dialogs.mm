// Alerts and file panels: run on their own, or as sheets that block only their window.
#import "shell/cocoa/cocoa_toolkit.h"

#import "shell/cocoa/cocoa_values.h"

#include <algorithm>
#include <utility>

namespace vyn::cocoa {
namespace {

NSWindow* nativeWindow(shell::Window& window) {
    return static_cast<CocoaWindow&>(window).native();
}

struct BuiltAlert {
    NSAlert* alert = nil;
    NSTextField* field = nil; // the accessory text field, when there is one
    std::size_t buttonCount = 0;
};

BuiltAlert buildAlert(const shell::AlertSpec& spec) {
    BuiltAlert built;
    built.alert = [NSAlert new];
    // Without a style of its own the alert keeps AppKit's default one.
    if (spec.style == shell::AlertStyle::critical) [built.alert setAlertStyle:NSAlertStyleCritical];
    [built.alert setMessageText:toNSString(spec.messageText)];
    [built.alert setInformativeText:toNSString(spec.informativeText)];
    for (const std::string& title : spec.buttons)
        [built.alert addButtonWithTitle:toNSString(title)];
    built.buttonCount = spec.buttons.size();
    // AppKit gives Escape only to a button titled exactly "Cancel"; "Renunță" needs it set.
    if (spec.cancelButton && *spec.cancelButton < spec.buttons.size()) {
        NSButton* cancel = [[built.alert buttons] objectAtIndex:*spec.cancelButton];
        [cancel setKeyEquivalent:@"\033"];
    }
    if (spec.textField) {
        const NSRect frame =
            NSMakeRect(0, 0, spec.textField->size.width, spec.textField->size.height);
        built.field = [[NSTextField alloc] initWithFrame:frame];
        [built.field setStringValue:toNSString(spec.textField->text)];
        [built.alert setAccessoryView:built.field];
        // Typing goes to the field as soon as the alert opens.
        [[built.alert window] setInitialFirstResponder:built.field];
    }
    return built;
}

shell::AlertOutcome outcomeOf(NSModalResponse response, std::size_t buttonCount,
                              NSTextField* field) {
    shell::AlertOutcome outcome;
    // An alert given no button shows AppKit's single standard one, which answers as the
    // first.
    const NSInteger offered = std::max<NSInteger>(1, static_cast<NSInteger>(buttonCount));
    const NSInteger index = response - NSAlertFirstButtonReturn;
    if (index >= 0 && index < offered) outcome.button = static_cast<std::size_t>(index);
    if (field != nil) outcome.fieldText = toStdString([field stringValue]);
    return outcome;
}

shell::ChosenFiles chosenFiles(NSModalResponse response, NSOpenPanel* panel) {
    if (response != NSModalResponseOK) return std::nullopt;
    std::vector<std::filesystem::path> files;
    for (NSURL* url in [panel URLs])
        files.push_back(toPath(url));
    return files;
}

NSSavePanel* savePanelFor(const shell::SavePanelSpec& spec) {
    NSSavePanel* panel = [NSSavePanel savePanel];
    [panel setNameFieldStringValue:toNSString(spec.proposedName)];
    if (!spec.directory.empty()) [panel setDirectoryURL:toFileURL(spec.directory, true)];
    [panel setCanCreateDirectories:spec.canCreateDirectories ? YES : NO];
    return panel;
}

// Runs `work` from the main run loop, in its default mode, once the current call has
// returned. Not the main dispatch queue: work that other threads hand to that queue meanwhile
// (a failure to report, say) still runs while a modal session started here is open.
void afterThisCall(void (^work)(void)) {
    [[NSRunLoop mainRunLoop] performBlock:work];
}

shell::ChosenDestination chosenDestination(NSModalResponse response, NSSavePanel* panel) {
    NSURL* chosen = [panel URL];
    if (response != NSModalResponseOK || chosen == nil) return std::nullopt;
    return toPath(chosen);
}

} // namespace

shell::AlertOutcome CocoaToolkit::runModalAlert(const shell::AlertSpec& spec) {
    // Before the application runs (a failed start-up) this makes it.
    [NSApplication sharedApplication];
    const BuiltAlert built = buildAlert(spec);
    const NSModalResponse response = [built.alert runModal];
    return outcomeOf(response, built.buttonCount, built.field);
}

void CocoaToolkit::beginModalAlert(const shell::AlertSpec& spec,
                                   std::function<void(shell::AlertOutcome)> done) {
    // Application-modal, but not inside the caller (a WebKit delegate call, say): the modal
    // session runs from the main loop once the caller has returned.
    const shell::AlertSpec alert = spec;
    afterThisCall(^{
      done(runModalAlert(alert));
    });
}

void CocoaToolkit::beginAlertSheet(const shell::AlertSpec& spec, shell::Window& parent,
                                   std::function<void(shell::AlertOutcome)> done) {
    const BuiltAlert built = buildAlert(spec);
    NSAlert* alert = built.alert;
    NSTextField* field = built.field;
    const std::size_t buttonCount = built.buttonCount;
    [alert beginSheetModalForWindow:nativeWindow(parent)
                  completionHandler:^(NSModalResponse response) {
                    // The alert stays alive until its sheet has ended.
                    (void)alert;
                    done(outcomeOf(response, buttonCount, field));
                  }];
}

void CocoaToolkit::beginOpenPanelSheet(const shell::OpenPanelSpec& spec, shell::Window& parent,
                                       std::function<void(shell::ChosenFiles)> done) {
    NSOpenPanel* panel = [NSOpenPanel openPanel];
    [panel setAllowsMultipleSelection:spec.allowsMultipleSelection ? YES : NO];
    [panel setCanChooseDirectories:spec.canChooseDirectories ? YES : NO];
    [panel setCanChooseFiles:spec.canChooseFiles ? YES : NO];
    [panel beginSheetModalForWindow:nativeWindow(parent)
                  completionHandler:^(NSModalResponse response) {
                    done(chosenFiles(response, panel));
                  }];
}

void CocoaToolkit::beginModalSavePanel(const shell::SavePanelSpec& spec,
                                       std::function<void(shell::ChosenDestination)> done) {
    NSSavePanel* panel = savePanelFor(spec);
    // Every window waits for the panel (runModal), as for the alert above; the caller does
    // not.
    afterThisCall(^{
      const NSModalResponse response = [panel runModal];
      done(chosenDestination(response, panel));
    });
}

void CocoaToolkit::beginSavePanelSheet(const shell::SavePanelSpec& spec, shell::Window& parent,
                                       std::function<void(shell::ChosenDestination)> done) {
    NSSavePanel* panel = savePanelFor(spec);
    [panel beginSheetModalForWindow:nativeWindow(parent)
                  completionHandler:^(NSModalResponse response) {
                    done(chosenDestination(response, panel));
                  }];
}

} // namespace vyn::cocoa
