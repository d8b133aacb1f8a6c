// Declarations for the Objective-C++ syntax check only; never used to build. Written from
// the public documentation of each signature. Holds only what the shell uses.
#pragma once

#import <AppKit/AppKit.h>

@class WKWebView;
@class WKDownload;
@protocol WKUIDelegate;
@protocol WKNavigationDelegate;
@protocol WKScriptMessageHandler;
@protocol WKDownloadDelegate;

// --- Configuration, user scripts, script messages

typedef enum WKUserScriptInjectionTime : NSInteger {
    WKUserScriptInjectionTimeAtDocumentStart = 0,
    WKUserScriptInjectionTimeAtDocumentEnd = 1,
} WKUserScriptInjectionTime;

@interface WKUserScript : NSObject <NSCopying>
- (instancetype)initWithSource:(NSString*)source
                 injectionTime:(WKUserScriptInjectionTime)injectionTime
              forMainFrameOnly:(BOOL)forMainFrameOnly;
@end

@interface WKUserContentController : NSObject
- (void)addUserScript:(WKUserScript*)userScript;
- (void)addScriptMessageHandler:(id<WKScriptMessageHandler>)scriptMessageHandler
                           name:(NSString*)name;
- (void)removeScriptMessageHandlerForName:(NSString*)name;
@end

@interface WKWebViewConfiguration : NSObject <NSCopying>
@property(strong) WKUserContentController* userContentController;
@end

@interface WKFrameInfo : NSObject <NSCopying>
@property(readonly, getter=isMainFrame) BOOL mainFrame;
@end

@interface WKScriptMessage : NSObject
@property(readonly, copy) id body;
@property(readonly, weak) WKWebView* webView;
@property(readonly, copy) WKFrameInfo* frameInfo;
@property(readonly, copy) NSString* name;
@end

@protocol WKScriptMessageHandler <NSObject>
@required
- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message;
@end

// --- Navigation

@interface WKNavigation : NSObject
@end

@interface WKNavigationAction : NSObject
@property(readonly, copy) WKFrameInfo* sourceFrame;
@property(readonly, copy) WKFrameInfo* targetFrame;
@property(readonly, copy) NSURLRequest* request;
@property(readonly) BOOL shouldPerformDownload;
@end

@interface WKNavigationResponse : NSObject
@property(readonly, getter=isForMainFrame) BOOL forMainFrame;
@property(readonly, copy) NSURLResponse* response;
@property(readonly) BOOL canShowMIMEType;
@end

typedef enum WKNavigationActionPolicy : NSInteger {
    WKNavigationActionPolicyCancel = 0,
    WKNavigationActionPolicyAllow = 1,
    WKNavigationActionPolicyDownload = 2,
} WKNavigationActionPolicy;

typedef enum WKNavigationResponsePolicy : NSInteger {
    WKNavigationResponsePolicyCancel = 0,
    WKNavigationResponsePolicyAllow = 1,
    WKNavigationResponsePolicyDownload = 2,
} WKNavigationResponsePolicy;

// The platform makes every method of this protocol optional. Here the methods the shell
// implements are required, so that a missing or misspelt one fails the check instead of
// compiling and never being called.
@protocol WKNavigationDelegate <NSObject>
@required
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)navigationAction
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler;
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationResponse:(WKNavigationResponse*)navigationResponse
                      decisionHandler:(void (^)(WKNavigationResponsePolicy))decisionHandler;
- (void)webView:(WKWebView*)webView
     navigationAction:(WKNavigationAction*)navigationAction
    didBecomeDownload:(WKDownload*)download;
- (void)webView:(WKWebView*)webView
    navigationResponse:(WKNavigationResponse*)navigationResponse
     didBecomeDownload:(WKDownload*)download;
- (void)webViewWebContentProcessDidTerminate:(WKWebView*)webView;
@end

// --- What a page asks of its browser

@interface WKWindowFeatures : NSObject
@end

@interface WKOpenPanelParameters : NSObject
@property(readonly) BOOL allowsDirectories;
@property(readonly) BOOL allowsMultipleSelection;
@end

// The platform makes every method of this protocol optional. Here the methods the shell
// implements are required, so that a missing or misspelt one fails the check instead of
// compiling and never being called.
@protocol WKUIDelegate <NSObject>
@required
- (WKWebView*)webView:(WKWebView*)webView
    createWebViewWithConfiguration:(WKWebViewConfiguration*)configuration
               forNavigationAction:(WKNavigationAction*)navigationAction
                    windowFeatures:(WKWindowFeatures*)windowFeatures;
- (void)webView:(WKWebView*)webView
    runJavaScriptAlertPanelWithMessage:(NSString*)message
                      initiatedByFrame:(WKFrameInfo*)frame
                     completionHandler:(void (^)(void))completionHandler;
- (void)webView:(WKWebView*)webView
    runJavaScriptConfirmPanelWithMessage:(NSString*)message
                        initiatedByFrame:(WKFrameInfo*)frame
                       completionHandler:(void (^)(BOOL result))completionHandler;
- (void)webView:(WKWebView*)webView
    runJavaScriptTextInputPanelWithPrompt:(NSString*)prompt
                              defaultText:(NSString*)defaultText
                         initiatedByFrame:(WKFrameInfo*)frame
                        completionHandler:(void (^)(NSString* result))completionHandler;
- (void)webView:(WKWebView*)webView
    runOpenPanelWithParameters:(WKOpenPanelParameters*)parameters
              initiatedByFrame:(WKFrameInfo*)frame
             completionHandler:(void (^)(NSArray<NSURL*>* URLs))completionHandler;
@end

// --- Downloads

@interface WKDownload : NSObject
@property(readonly) NSURLRequest* originalRequest;
@property(readonly, weak) WKWebView* webView;
@property(weak) id<WKDownloadDelegate> delegate;
@end

@protocol WKDownloadDelegate <NSObject>
@required
- (void)download:(WKDownload*)download
    decideDestinationUsingResponse:(NSURLResponse*)response
                 suggestedFilename:(NSString*)suggestedFilename
                 completionHandler:(void (^)(NSURL* destination))completionHandler;
// Optional on the platform; required here for the reason given at WKUIDelegate.
- (void)download:(WKDownload*)download
    didFailWithError:(NSError*)error
          resumeData:(NSData*)resumeData;
@end

// --- The web view

@interface WKWebView : NSView
- (instancetype)initWithFrame:(CGRect)frame configuration:(WKWebViewConfiguration*)configuration;
@property(readonly, copy) WKWebViewConfiguration* configuration;
@property(weak) id<WKUIDelegate> UIDelegate;
@property(weak) id<WKNavigationDelegate> navigationDelegate;
- (WKNavigation*)loadRequest:(NSURLRequest*)request;
- (WKNavigation*)reload;
// From macOS 13.3 on.
@property(getter=isInspectable) BOOL inspectable;
- (NSPrintOperation*)printOperationWithPrintInfo:(NSPrintInfo*)printInfo;
@end
