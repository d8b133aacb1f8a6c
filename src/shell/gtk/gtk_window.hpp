#pragma once
// The shell's windows on GTK: a GtkWindow holding the menu bar and, under it, the web view
// that is the rest of its content. Each window is a window group of its own, so a dialog
// that is modal to it leaves the other windows usable, as a sheet does.
#include "shell/toolkit.hpp"

#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <optional>

namespace vyn::shell::gtk {

class GtkToolkit;
class GtkShellWebView;

// A Window that some GtkWindow stands behind.
class GtkBackedWindow : public Window {
  public:
    virtual GtkWindow* gtkWindow() const = 0;
};

// A GTK window that is not one of the shell's (the About dialog, say), as the key window.
class GtkPlainWindow final : public GtkBackedWindow {
  public:
    explicit GtkPlainWindow(GtkWindow* window);
    ~GtkPlainWindow() override;

    GtkWindow* gtkWindow() const override { return window_; }
    WebView* webView() const override { return nullptr; }
    Rect frame() const override;
    void setFrame(const Rect& frame) override;
    void setFrameOrigin(Point origin) override;
    void setFrameAutosaveName(const std::string&) override {}
    bool setFrameUsingName(const std::string&) override { return false; }
    void center() override;
    void setMinSize(Size minSize) override;
    bool isMiniaturized() const override;
    void deminiaturize() override;
    void makeKeyAndOrderFront() override;

  private:
    GtkWindow* window_;
};

class GtkShellWindow final : public GtkBackedWindow,
                             public std::enable_shared_from_this<GtkShellWindow> {
  public:
    static std::shared_ptr<GtkShellWindow> make(GtkToolkit& toolkit, const WindowSettings& window,
                                                const WebViewSettings& webView);
    GtkShellWindow(const GtkShellWindow&) = delete;
    GtkShellWindow& operator=(const GtkShellWindow&) = delete;
    ~GtkShellWindow() override;

    GtkWindow* gtkWindow() const override { return GTK_WINDOW(window_); }
    WebView* webView() const override;
    GtkShellWebView& shellWebView() const { return *webView_; }

    Rect frame() const override;
    void setFrame(const Rect& frame) override;
    void setFrameOrigin(Point origin) override;
    void setFrameAutosaveName(const std::string& name) override;
    bool setFrameUsingName(const std::string& name) override;
    void center() override;
    void setMinSize(Size minSize) override;
    bool isMiniaturized() const override { return iconified_; }
    void deminiaturize() override;
    void makeKeyAndOrderFront() override;

    // Shown and not minimised.
    bool isVisibleOnScreen() const;
    // Minimise, maximise or restore, full screen or back; closing as its close button does.
    void miniaturize();
    void toggleZoom();
    void toggleFullScreen();
    void performClose();
    // Lists the open windows anew in this window's Window menu.
    void refreshWindowMenu();
    // Writes a frame change still waiting to be kept, as the application ends.
    void saveFrameNow();

  private:
    GtkShellWindow(GtkToolkit& toolkit, const WindowSettings& window,
                   const WebViewSettings& webView);
    void connectSignals();
    static gboolean onDeleteEvent(GtkWidget* widget, GdkEvent* event, gpointer self);
    static gboolean onConfigureEvent(GtkWidget* widget, GdkEventConfigure* event, gpointer self);
    static gboolean onWindowStateEvent(GtkWidget* widget, GdkEventWindowState* event,
                                       gpointer self);
    static gboolean onSaveFrame(gpointer self);
    void frameChanged();

    GtkToolkit& toolkit_;
    GtkWidget* window_ = nullptr;
    GtkWindowGroup* group_ = nullptr;
    GtkWidget* menuBar_ = nullptr;
    std::unique_ptr<GtkShellWebView> webView_;
    // Until the window is on the screen, its frame is what it was last told.
    Rect requested_;
    bool iconified_ = false;
    bool maximized_ = false;
    bool fullscreen_ = false;
    bool closing_ = false;
    std::optional<std::filesystem::path> autosaveFile_;
    bool framePending_ = false;
    guint saveSource_ = 0;
};

} // namespace vyn::shell::gtk
