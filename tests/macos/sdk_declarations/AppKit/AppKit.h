// Declarations for the Objective-C++ syntax check only; never used to build. Written from
// the public documentation of each signature. Holds only what the shell uses; action
// methods are declared on the classes whose documentation lists them.
#pragma once

#import <Foundation/Foundation.h>

@class NSWindow;
@class NSView;
@class NSMenu;
@class NSMenuItem;
@class NSPrintInfo;
@class NSFont;
@class NSImage;
@protocol NSApplicationDelegate;
@protocol NSWindowDelegate;

// --- Modal responses

typedef NSInteger NSModalResponse;
static const NSModalResponse NSModalResponseOK = 1;
static const NSModalResponse NSAlertFirstButtonReturn = 1000;

// --- Responders, views, controls

@interface NSResponder : NSObject
@end

typedef NSUInteger NSAutoresizingMaskOptions;
enum : NSUInteger {
    NSViewWidthSizable = 2,
    NSViewHeightSizable = 16,
};

@interface NSView : NSResponder
- (instancetype)initWithFrame:(NSRect)frameRect;
@property NSRect frame;
@property NSRect bounds;
@property(readonly, weak) NSWindow* window;
@property NSAutoresizingMaskOptions autoresizingMask;
- (void)addSubview:(NSView*)view;
@end

@interface NSControl : NSView
@property(copy) NSString* stringValue;
@property(strong) NSFont* font;
@end

@interface NSTextField : NSControl
+ (instancetype)labelWithString:(NSString*)stringValue;
@end

@interface NSButton : NSControl
@property(copy) NSString* keyEquivalent;
@end

@interface NSText : NSView
- (void)cut:(id)sender;
- (void)copy:(id)sender;
- (void)paste:(id)sender;
- (void)selectAll:(id)sender;
@end

// --- Application

typedef enum NSApplicationActivationPolicy : NSInteger {
    NSApplicationActivationPolicyRegular = 0,
    NSApplicationActivationPolicyAccessory = 1,
    NSApplicationActivationPolicyProhibited = 2,
} NSApplicationActivationPolicy;

typedef NSString* NSAboutPanelOptionKey;
#ifdef __cplusplus
extern "C" {
#endif
extern const NSAboutPanelOptionKey NSAboutPanelOptionCredits;
#ifdef __cplusplus
}
#endif

@interface NSImage : NSObject
@end

@interface NSImageView : NSControl
@property(strong) NSImage* image;
@end

typedef enum NSProgressIndicatorStyle : NSUInteger {
    NSProgressIndicatorStyleBar = 0,
    NSProgressIndicatorStyleSpinning = 1,
} NSProgressIndicatorStyle;

@interface NSProgressIndicator : NSView
@property NSProgressIndicatorStyle style;
@property(getter=isIndeterminate) BOOL indeterminate;
- (void)startAnimation:(id)sender;
- (void)stopAnimation:(id)sender;
@end

@interface NSApplication : NSResponder
@property(class, readonly, strong) __kindof NSApplication* sharedApplication;
@property(strong) NSImage* applicationIconImage;
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)activationPolicy;
@property(weak) id<NSApplicationDelegate> delegate;
@property(strong) NSMenu* mainMenu;
@property(strong) NSMenu* windowsMenu;
@property(readonly, weak) NSWindow* keyWindow;
@property(readonly, copy) NSArray<NSWindow*>* windows;
- (void)run;
- (void)activateIgnoringOtherApps:(BOOL)flag;
- (void)orderFrontStandardAboutPanelWithOptions:(NSDictionary<NSAboutPanelOptionKey, id>*)options;
- (void)hide:(id)sender;
- (void)hideOtherApplications:(id)sender;
- (void)unhideAllApplications:(id)sender;
- (void)terminate:(id)sender;
- (void)arrangeInFront:(id)sender;
@end

// The platform makes every method of this protocol optional. Here the methods the shell
// implements are required, so that a missing or misspelt one fails the check instead of
// compiling and never being called.
@protocol NSApplicationDelegate <NSObject>
@required
- (void)applicationDidFinishLaunching:(NSNotification*)notification;
- (BOOL)applicationShouldTerminateAfterLastWindowClosed:(NSApplication*)sender;
- (BOOL)applicationShouldHandleReopen:(NSApplication*)sender hasVisibleWindows:(BOOL)flag;
- (void)applicationWillTerminate:(NSNotification*)notification;
@end

typedef NSUInteger NSApplicationActivationOptions;
enum : NSUInteger {
    NSApplicationActivateAllWindows = 1 << 0,
    NSApplicationActivateIgnoringOtherApps = 1 << 1,
};

@interface NSRunningApplication : NSObject
+ (NSArray<NSRunningApplication*>*)runningApplicationsWithBundleIdentifier:
    (NSString*)bundleIdentifier;
@property(readonly) pid_t processIdentifier;
@property(readonly, copy) NSURL* bundleURL;
- (BOOL)activateWithOptions:(NSApplicationActivationOptions)options;
@end

// --- Windows and screens

typedef NSUInteger NSWindowStyleMask;
enum : NSUInteger {
    NSWindowStyleMaskBorderless = 0,
    NSWindowStyleMaskTitled = 1 << 0,
    NSWindowStyleMaskClosable = 1 << 1,
    NSWindowStyleMaskMiniaturizable = 1 << 2,
    NSWindowStyleMaskResizable = 1 << 3,
};

typedef enum NSBackingStoreType : NSUInteger {
    NSBackingStoreRetained = 0,
    NSBackingStoreNonretained = 1,
    NSBackingStoreBuffered = 2,
} NSBackingStoreType;

typedef enum NSWindowTabbingMode : NSInteger {
    NSWindowTabbingModeAutomatic = 0,
    NSWindowTabbingModePreferred = 1,
    NSWindowTabbingModeDisallowed = 2,
} NSWindowTabbingMode;

typedef NSString* NSWindowFrameAutosaveName;

@interface NSWindow : NSResponder
- (instancetype)initWithContentRect:(NSRect)contentRect
                          styleMask:(NSWindowStyleMask)style
                            backing:(NSBackingStoreType)backingStoreType
                              defer:(BOOL)flag;
@property(copy) NSString* title;
@property NSSize minSize;
@property(getter=isReleasedWhenClosed) BOOL releasedWhenClosed;
@property(weak) id<NSWindowDelegate> delegate;
@property NSWindowTabbingMode tabbingMode;
@property(strong) __kindof NSView* contentView;
@property(weak) NSView* initialFirstResponder;
- (BOOL)makeFirstResponder:(NSResponder*)responder;
@property(readonly, copy) NSWindowFrameAutosaveName frameAutosaveName;
@property(readonly) NSRect frame;
- (void)setFrame:(NSRect)frameRect display:(BOOL)flag;
- (void)setFrameOrigin:(NSPoint)point;
- (BOOL)setFrameAutosaveName:(NSWindowFrameAutosaveName)name;
- (BOOL)setFrameUsingName:(NSWindowFrameAutosaveName)name;
- (void)center;
@property(getter=isMiniaturized, readonly) BOOL miniaturized;
- (void)deminiaturize:(id)sender;
- (void)makeKeyAndOrderFront:(id)sender;
- (void)orderOut:(id)sender;
- (void)close;
- (void)performClose:(id)sender;
- (void)performMiniaturize:(id)sender;
- (void)performZoom:(id)sender;
- (void)toggleFullScreen:(id)sender;
@end

// The platform makes every method of this protocol optional. Here the methods the shell
// implements are required, so that a missing or misspelt one fails the check instead of
// compiling and never being called.
@protocol NSWindowDelegate <NSObject>
@required
- (void)windowWillClose:(NSNotification*)notification;
@end

@interface NSPanel : NSWindow
@end

@interface NSScreen : NSObject
@property(class, readonly, copy) NSArray<NSScreen*>* screens;
@property(readonly) NSRect frame;
@property(readonly) NSRect visibleFrame;
@end

// --- Menus

typedef NSUInteger NSEventModifierFlags;
enum : NSUInteger {
    NSEventModifierFlagShift = 1 << 17,
    NSEventModifierFlagControl = 1 << 18,
    NSEventModifierFlagOption = 1 << 19,
    NSEventModifierFlagCommand = 1 << 20,
};

@interface NSMenu : NSObject <NSCopying>
- (instancetype)initWithTitle:(NSString*)title;
- (void)addItem:(NSMenuItem*)newItem;
@end

@interface NSMenuItem : NSObject <NSCopying>
+ (NSMenuItem*)separatorItem;
- (instancetype)initWithTitle:(NSString*)string
                       action:(SEL)selector
                keyEquivalent:(NSString*)charCode;
@property NSEventModifierFlags keyEquivalentModifierMask;
@property(weak) id target;
@property(strong) NSMenu* submenu;
@end

// --- Alerts and panels

typedef enum NSAlertStyle : NSUInteger {
    NSAlertStyleWarning = 0,
    NSAlertStyleInformational = 1,
    NSAlertStyleCritical = 2,
} NSAlertStyle;

@interface NSAlert : NSObject
@property NSAlertStyle alertStyle;
@property(copy) NSString* messageText;
@property(copy) NSString* informativeText;
- (NSButton*)addButtonWithTitle:(NSString*)title;
@property(readonly, copy) NSArray<NSButton*>* buttons;
@property(strong) NSView* accessoryView;
@property(readonly, strong) NSWindow* window;
- (NSModalResponse)runModal;
- (void)beginSheetModalForWindow:(NSWindow*)sheetWindow
               completionHandler:(void (^)(NSModalResponse returnCode))handler;
@end

@interface NSSavePanel : NSPanel
+ (NSSavePanel*)savePanel;
@property(readonly, copy) NSURL* URL;
@property(copy) NSURL* directoryURL;
@property(copy) NSString* nameFieldStringValue;
@property BOOL canCreateDirectories;
- (NSModalResponse)runModal;
- (void)beginWithCompletionHandler:(void (^)(NSModalResponse result))handler;
- (void)beginSheetModalForWindow:(NSWindow*)window
               completionHandler:(void (^)(NSModalResponse result))handler;
@end

@interface NSOpenPanel : NSSavePanel
+ (NSOpenPanel*)openPanel;
@property(readonly) NSArray<NSURL*>* URLs;
@property BOOL allowsMultipleSelection;
@property BOOL canChooseDirectories;
@property BOOL canChooseFiles;
@end

// --- The system

@interface NSWorkspaceOpenConfiguration : NSObject <NSCopying>
+ (instancetype)configuration;
@property BOOL activates;
@end

@interface NSWorkspace : NSObject
@property(class, readonly, strong) NSWorkspace* sharedWorkspace;
- (BOOL)openURL:(NSURL*)url;
- (void)openApplicationAtURL:(NSURL*)applicationURL
               configuration:(NSWorkspaceOpenConfiguration*)configuration
           completionHandler:(void (^)(NSRunningApplication* app, NSError* error))completionHandler;
@end

// --- Text

typedef enum NSTextAlignment : NSInteger {
    NSTextAlignmentLeft = 0,
    NSTextAlignmentRight = 1,
    NSTextAlignmentCenter = 2,
    NSTextAlignmentJustified = 3,
    NSTextAlignmentNatural = 4,
} NSTextAlignment;

@interface NSFont : NSObject <NSCopying>
+ (NSFont*)systemFontOfSize:(CGFloat)fontSize;
+ (NSFont*)boldSystemFontOfSize:(CGFloat)fontSize;
@end

@interface NSColor : NSObject <NSCopying>
@property(class, strong, readonly) NSColor* labelColor;
@property(class, strong, readonly) NSColor* secondaryLabelColor;
@end

@interface NSParagraphStyle : NSObject <NSCopying>
@end

@interface NSMutableParagraphStyle : NSParagraphStyle
@property NSTextAlignment alignment;
@end

#ifdef __cplusplus
extern "C" {
#endif
extern const NSAttributedStringKey NSFontAttributeName;
extern const NSAttributedStringKey NSParagraphStyleAttributeName;
extern const NSAttributedStringKey NSForegroundColorAttributeName;
#ifdef __cplusplus
}
#endif

// --- Printing

typedef enum NSPrintingPaginationMode : NSUInteger {
    NSPrintingPaginationModeAutomatic = 0,
    NSPrintingPaginationModeFit = 1,
    NSPrintingPaginationModeClip = 2,
} NSPrintingPaginationMode;

@interface NSPrintInfo : NSObject <NSCopying>
@property(class, strong) NSPrintInfo* sharedPrintInfo;
@property NSPrintingPaginationMode horizontalPagination;
@property NSPrintingPaginationMode verticalPagination;
@property(getter=isVerticallyCentered) BOOL verticallyCentered;
@property CGFloat leftMargin;
@property CGFloat rightMargin;
@property CGFloat topMargin;
@property CGFloat bottomMargin;
@end

@interface NSPrintOperation : NSObject
@property BOOL showsPrintPanel;
@property BOOL showsProgressPanel;
@property(copy) NSString* jobTitle;
@property(readonly, strong) NSView* view;
@property(copy) NSPrintInfo* printInfo;
- (void)runOperationModalForWindow:(NSWindow*)docWindow
                          delegate:(id)delegate
                    didRunSelector:(SEL)didRunSelector
                       contextInfo:(void*)contextInfo;
@end
