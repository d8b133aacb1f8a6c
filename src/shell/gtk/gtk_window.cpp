#include "shell/gtk/gtk_window.hpp"

#include "shell/gtk/gtk_menus.hpp"
#include "shell/gtk/gtk_toolkit.hpp"
#include "shell/gtk/gtk_web_view.hpp"
#include "shell/gtk/mapping/frame_state_file.hpp"
#include "shell/vyn_app.hpp"

#include <cmath>
#include <cstdlib>

namespace vyn::shell::gtk {
namespace {

// A moved or resized window is saved once it has kept still this long, not at every step
// of a drag.
constexpr guint kSaveDelayMs = 250;

int pixels(double points) {
    return static_cast<int>(std::lround(points));
}

Rect frameOf(GtkWindow* window) {
    int x = 0, y = 0, width = 0, height = 0;
    gtk_window_get_position(window, &x, &y);
    gtk_window_get_size(window, &width, &height);
    return Rect{{static_cast<double>(x), static_cast<double>(y)},
                {static_cast<double>(width), static_cast<double>(height)}};
}

// The work area of the primary monitor (the first one when none is primary).
GdkRectangle primaryWorkArea(GtkWindow* window) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle area{0, 0, 0, 0};
    if (monitor != nullptr) gdk_monitor_get_workarea(monitor, &area);
    return area;
}

void setMinimum(GtkWindow* window, Size minSize) {
    GdkGeometry limits{};
    limits.min_width = pixels(minSize.width);
    limits.min_height = pixels(minSize.height);
    gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
}

Point centredOrigin(const GdkRectangle& area, Size size) {
    return Point{std::floor(area.x + (area.width - size.width) / 2),
                 std::floor(area.y + (area.height - size.height) / 2)};
}

} // namespace

// --- A GTK window of someone else's

GtkPlainWindow::GtkPlainWindow(GtkWindow* window) : window_(GTK_WINDOW(g_object_ref(window))) {}

GtkPlainWindow::~GtkPlainWindow() {
    g_object_unref(window_);
}

Rect GtkPlainWindow::frame() const {
    return frameOf(window_);
}

void GtkPlainWindow::setFrame(const Rect& frame) {
    gtk_window_move(window_, pixels(frame.origin.x), pixels(frame.origin.y));
    gtk_window_resize(window_, pixels(frame.size.width), pixels(frame.size.height));
}

void GtkPlainWindow::setFrameOrigin(Point origin) {
    gtk_window_move(window_, pixels(origin.x), pixels(origin.y));
}

void GtkPlainWindow::center() {
    const Point origin = centredOrigin(primaryWorkArea(window_), frame().size);
    gtk_window_move(window_, pixels(origin.x), pixels(origin.y));
}

void GtkPlainWindow::setMinSize(Size minSize) {
    setMinimum(window_, minSize);
}

bool GtkPlainWindow::isMiniaturized() const {
    GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window_));
    return gdkWindow != nullptr &&
           (gdk_window_get_state(gdkWindow) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

void GtkPlainWindow::deminiaturize() {
    gtk_window_deiconify(window_);
}

void GtkPlainWindow::makeKeyAndOrderFront() {
    gtk_window_present(window_);
}

// --- The shell's windows

std::shared_ptr<GtkShellWindow> GtkShellWindow::make(GtkToolkit& toolkit,
                                                     const WindowSettings& window,
                                                     const WebViewSettings& webView) {
    std::shared_ptr<GtkShellWindow> made(new GtkShellWindow(toolkit, window, webView));
    made->webView_->setWindow(made);

    g_autoptr(GtkAccelGroup) accelerators = gtk_accel_group_new();
    gtk_window_add_accel_group(made->gtkWindow(), accelerators);
    GtkWidget* menuBar = buildMenuBar(toolkit, made, accelerators);
    made->menuBar_ = menuBar;

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(column), menuBar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(made->webView_->native()), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(made->window_), column);
    gtk_widget_show_all(column);

    // The web view gets the content size; the menu bar comes on top of it.
    int menuBarHeight = 0;
    gtk_widget_get_preferred_height(menuBar, nullptr, &menuBarHeight);
    const Size size{webView.frameSize.width, webView.frameSize.height + menuBarHeight};
    gtk_window_set_default_size(made->gtkWindow(), pixels(size.width), pixels(size.height));
    made->requested_ = Rect{{0, 0}, size};

    made->connectSignals();
    return made;
}

GtkShellWindow::GtkShellWindow(GtkToolkit& toolkit, const WindowSettings& window,
                               const WebViewSettings& webView)
    : toolkit_(toolkit) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_object_ref(window_);
    GtkWindow* native = GTK_WINDOW(window_);
    // Fixed: the page's own title never replaces it.
    gtk_window_set_title(native, window.title.c_str());
    gtk_window_set_decorated(native, (window.styleMask & kStyleTitled) != 0);
    gtk_window_set_deletable(native, (window.styleMask & kStyleClosable) != 0);
    gtk_window_set_resizable(native, (window.styleMask & kStyleResizable) != 0);
    setMinimum(native, window.minSize);
    // GTK has no window tabs, so there is nothing to refuse for allowsTabbing.

    group_ = gtk_window_group_new();
    gtk_window_group_add_window(group_, native);

    webView_ = std::make_unique<GtkShellWebView>(toolkit, webView);
}

GtkShellWindow::~GtkShellWindow() {
    saveFrameNow();
    g_signal_handlers_disconnect_by_data(window_, this);
    // The web view goes with the window, now: WebKit closes its page while the view is
    // still answered by the shell. Left to a later moment, the page of a closed window
    // would meet WebKit's own dialogs and policies in the meantime. GTK holds the window
    // through the emission of a signal, so this may run in the window's own delete-event.
    gtk_widget_destroy(window_);
    g_object_unref(window_);
    webView_.reset();
    g_object_unref(group_);
}

void GtkShellWindow::connectSignals() {
    g_signal_connect(window_, "delete-event", G_CALLBACK(onDeleteEvent), this);
    // Before GTK's own handler, which ends the event's emission.
    g_signal_connect(window_, "configure-event", G_CALLBACK(onConfigureEvent), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(onWindowStateEvent), this);
}

WebView* GtkShellWindow::webView() const {
    return webView_.get();
}

Rect GtkShellWindow::frame() const {
    if (!gtk_widget_get_mapped(window_)) return requested_;
    return frameOf(gtkWindow());
}

void GtkShellWindow::setFrame(const Rect& frame) {
    requested_ = frame;
    gtk_window_move(gtkWindow(), pixels(frame.origin.x), pixels(frame.origin.y));
    gtk_window_resize(gtkWindow(), pixels(frame.size.width), pixels(frame.size.height));
}

void GtkShellWindow::setFrameOrigin(Point origin) {
    requested_.origin = origin;
    gtk_window_move(gtkWindow(), pixels(origin.x), pixels(origin.y));
}

void GtkShellWindow::setFrameAutosaveName(const std::string& name) {
    // From now on every settled move or resize is kept; nothing is written yet, so a frame
    // saved by an earlier run is still there to be restored.
    autosaveFile_ = frameStatePath(name, std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}

bool GtkShellWindow::setFrameUsingName(const std::string& name) {
    const auto file = frameStatePath(name, std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
    if (!file) return false;
    const auto saved = readFrameState(*file);
    if (!saved) return false;
    setFrame(*saved);
    return true;
}

void GtkShellWindow::center() {
    setFrameOrigin(centredOrigin(primaryWorkArea(gtkWindow()), frame().size));
}

void GtkShellWindow::setMinSize(Size minSize) {
    setMinimum(gtkWindow(), minSize);
}

void GtkShellWindow::deminiaturize() {
    gtk_window_deiconify(gtkWindow());
    gtk_window_present(gtkWindow());
}

void GtkShellWindow::makeKeyAndOrderFront() {
    gtk_widget_show(window_);
    gtk_window_present(gtkWindow());
    // The shell lists a new window before showing it: every Window menu gains it now.
    toolkit_.refreshWindowMenus();
}

void GtkShellWindow::refreshWindowMenu() {
    refreshWindowList(menuBar_, toolkit_);
}

bool GtkShellWindow::isVisibleOnScreen() const {
    return !closing_ && gtk_widget_get_visible(window_) && !iconified_;
}

void GtkShellWindow::miniaturize() {
    gtk_window_iconify(gtkWindow());
}

void GtkShellWindow::toggleZoom() {
    if (maximized_)
        gtk_window_unmaximize(gtkWindow());
    else
        gtk_window_maximize(gtkWindow());
}

void GtkShellWindow::toggleFullScreen() {
    if (fullscreen_)
        gtk_window_unfullscreen(gtkWindow());
    else
        gtk_window_fullscreen(gtkWindow());
}

void GtkShellWindow::performClose() {
    // As the close button does: through delete-event, which the window answers below.
    gtk_window_close(gtkWindow());
}

gboolean GtkShellWindow::onDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
    auto* window = static_cast<GtkShellWindow*>(self);
    if (window->closing_) return TRUE;
    // The shell may let go of the window here; it lives until this handler is done.
    const auto keep = window->shared_from_this();
    window->closing_ = true;
    window->saveFrameNow();
    if (VYNApp* shell = window->toolkit_.delegate()) shell->windowWillClose(*window);
    gtk_widget_hide(window->window_);
    window->toolkit_.windowDidClose();
    // Never destroyed by GTK: the window goes when the last holder lets go of it.
    return TRUE;
}

gboolean GtkShellWindow::onConfigureEvent(GtkWidget*, GdkEventConfigure*, gpointer self) {
    static_cast<GtkShellWindow*>(self)->frameChanged();
    return FALSE;
}

gboolean GtkShellWindow::onWindowStateEvent(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    auto* window = static_cast<GtkShellWindow*>(self);
    const GdkWindowState state = event->new_window_state;
    window->iconified_ = (state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    window->maximized_ = (state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    window->fullscreen_ = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    return FALSE;
}

void GtkShellWindow::frameChanged() {
    if (!autosaveFile_ || closing_) return;
    framePending_ = true;
    if (saveSource_ == 0) saveSource_ = g_timeout_add(kSaveDelayMs, onSaveFrame, this);
}

gboolean GtkShellWindow::onSaveFrame(gpointer self) {
    auto* window = static_cast<GtkShellWindow*>(self);
    window->saveSource_ = 0;
    window->saveFrameNow();
    return G_SOURCE_REMOVE;
}

void GtkShellWindow::saveFrameNow() {
    if (saveSource_ != 0) {
        g_source_remove(saveSource_);
        saveSource_ = 0;
    }
    if (!framePending_ || !autosaveFile_) return;
    framePending_ = false;
    // A maximised, full-screen or minimised window keeps the frame it had before.
    if (maximized_ || fullscreen_ || iconified_ || !gtk_widget_get_mapped(window_)) return;
    writeFrameState(*autosaveFile_, frame());
}

} // namespace vyn::shell::gtk
