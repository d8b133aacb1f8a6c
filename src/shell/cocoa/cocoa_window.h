#pragma once
// A native window whose whole content is one web view, and the two wrappers through which
// the portable shell holds them.
#import <AppKit/AppKit.h>
#import <WebKit/WebKit.h>

#include "shell/toolkit.hpp"

#include <memory>

@class VYNApp;

namespace vyn::cocoa {

class CocoaToolkit;

class CocoaWebView final : public shell::WebView {
  public:
    CocoaWebView(WKWebView* webView, const CocoaToolkit& toolkit);

    WKWebView* native() const { return webView_; }

    void load(const std::string& url) override;
    void reload() override;
    shell::Rect bounds() const override;
    std::shared_ptr<shell::Window> window() const override;
    void removeScriptMessageHandler(const std::string& name) override;
    void print(const shell::PrintJob& job) override;

  private:
    WKWebView* webView_;
    const CocoaToolkit& toolkit_;
};

class CocoaWindow final : public shell::Window {
  public:
    // `webView` is none for a window of AppKit's own, such as the About panel.
    CocoaWindow(NSWindow* window, std::unique_ptr<CocoaWebView> webView);

    NSWindow* native() const { return window_; }

    shell::WebView* webView() const override;
    shell::Rect frame() const override;
    void setFrame(const shell::Rect& frame) override;
    void setFrameOrigin(shell::Point origin) override;
    void setFrameAutosaveName(const std::string& name) override;
    bool setFrameUsingName(const std::string& name) override;
    void center() override;
    void setMinSize(shell::Size minSize) override;
    bool isMiniaturized() const override;
    void deminiaturize() override;
    void makeKeyAndOrderFront() override;

  private:
    NSWindow* window_;
    std::unique_ptr<CocoaWebView> webView_;
};

// A new window with a new web view as its content, built as the settings say, with
// `shellObject` as the delegate of both and as the script message handler of the web view's
// own configuration. Neither placed nor shown.
NSWindow* buildWindow(const shell::WindowSettings& window, const shell::WebViewSettings& webView,
                      VYNApp* shellObject);

} // namespace vyn::cocoa
