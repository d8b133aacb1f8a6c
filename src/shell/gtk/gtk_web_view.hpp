#pragma once
// The web view of a shell window: a WebKitWebView with a user content manager of its own
// (the print shim and the script message handler), the developer extras on, and its
// events reported to the shell object.
#include "shell/toolkit.hpp"

#include <webkit2/webkit2.h>

#include <deque>
#include <memory>
#include <string>

namespace vyn::shell::gtk {

class GtkToolkit;
class GtkShellWindow;

class GtkShellWebView final : public WebView {
  public:
    GtkShellWebView(GtkToolkit& toolkit, const WebViewSettings& settings);
    GtkShellWebView(const GtkShellWebView&) = delete;
    GtkShellWebView& operator=(const GtkShellWebView&) = delete;
    ~GtkShellWebView() override;

    // The wrapper of a web view that this backend made; null for any other.
    static GtkShellWebView* from(WebKitWebView* view);

    void setWindow(std::weak_ptr<GtkShellWindow> window) { window_ = std::move(window); }
    WebKitWebView* native() const { return view_; }
    GtkToolkit& toolkit() const { return toolkit_; }

    void load(const std::string& url) override;
    void reload() override;
    Rect bounds() const override;
    std::shared_ptr<Window> window() const override;
    void removeScriptMessageHandler(const std::string& name) override;
    void print(const PrintJob& job) override;

    // WebKitGTK does not say which frame a navigation loads in. A navigation whose answer
    // depends on that is let through and remembered here until the frame shows: its
    // response (gtk_navigation.cpp) or the main frame's failure to load it.
    void rememberUndecidedNavigation(const std::string& url);
    bool takeUndecidedNavigation(const std::string& url);

  private:
    static void onScriptMessage(WebKitUserContentManager* manager, WebKitJavascriptResult* result,
                                gpointer self);

    GtkToolkit& toolkit_;
    WebKitUserContentManager* contentManager_ = nullptr;
    WebKitWebView* view_ = nullptr;
    std::string handlerName_;
    bool handlerRegistered_ = false;
    std::weak_ptr<GtkShellWindow> window_;
    std::deque<std::string> undecided_;
};

// The signals of a web view that gtk_navigation.cpp, gtk_script_dialogs.cpp and
// gtk_downloads.cpp answer.
void connectNavigationSignals(GtkShellWebView& webView);
void connectPageRequestSignals(GtkShellWebView& webView);
// Once for the process: downloads start on WebKit's web context, not on a web view.
void connectDownloadSignals(GtkToolkit& toolkit);

} // namespace vyn::shell::gtk
