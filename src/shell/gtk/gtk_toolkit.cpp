// The toolkit's windows, screens and system services on GTK.
#include "shell/gtk/gtk_toolkit.hpp"

#include "shell/gtk/gtk_web_view.hpp"
#include "shell/gtk/gtk_window.hpp"
#include "shell/vyn_app.hpp"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace vyn::shell::gtk {

GtkToolkit::GtkToolkit() {
    printSettings_ = gtk_print_settings_new();
    pageSetup_ = gtk_page_setup_new();
    connectDownloadSignals(*this);
}

GtkToolkit::~GtkToolkit() {
    if (application_ != nullptr) g_object_unref(application_);
    g_object_unref(printSettings_);
    g_object_unref(pageSetup_);
}

std::shared_ptr<Window> GtkToolkit::makeWindow(const WindowSettings& window,
                                               const WebViewSettings& webView) {
    auto made = GtkShellWindow::make(*this, window, webView);
    std::erase_if(windows_, [](const auto& weak) { return weak.expired(); });
    windows_.push_back(made);
    return made;
}

std::shared_ptr<GtkShellWindow> GtkToolkit::shellWindow(GtkWindow* window) const {
    for (const auto& weak : windows_)
        if (auto listed = weak.lock(); listed && listed->gtkWindow() == window) return listed;
    return nullptr;
}

std::vector<std::shared_ptr<GtkShellWindow>> GtkToolkit::liveWindows() const {
    std::vector<std::shared_ptr<GtkShellWindow>> live;
    for (const auto& weak : windows_)
        if (auto listed = weak.lock();
            listed && gtk_widget_get_visible(GTK_WIDGET(listed->gtkWindow())))
            live.push_back(std::move(listed));
    return live;
}

void GtkToolkit::refreshWindowMenus() {
    for (const auto& window : liveWindows())
        window->refreshWindowMenu();
}

std::vector<Rect> GtkToolkit::screenFrames() {
    std::vector<Rect> frames;
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return frames;
    const int count = gdk_display_get_n_monitors(display);
    for (int index = 0; index < count; ++index) {
        GdkRectangle area;
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, index), &area);
        frames.push_back(Rect{{static_cast<double>(area.x), static_cast<double>(area.y)},
                              {static_cast<double>(area.width), static_cast<double>(area.height)}});
    }
    return frames;
}

std::vector<Rect> GtkToolkit::screenWorkAreas() {
    std::vector<Rect> areas;
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return areas;
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    const int count = gdk_display_get_n_monitors(display);
    for (int index = 0; index < count; ++index) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, index);
        GdkRectangle area;
        gdk_monitor_get_workarea(monitor, &area);
        const Rect rect{{static_cast<double>(area.x), static_cast<double>(area.y)},
                        {static_cast<double>(area.width), static_cast<double>(area.height)}};
        // The primary monitor is the main screen; without one, the first is.
        if (monitor == primary)
            areas.insert(areas.begin(), rect);
        else
            areas.push_back(rect);
    }
    return areas;
}

void GtkToolkit::openURL(const std::string& url) {
    // The application the desktop assigns to the address's scheme (the default browser for
    // http and https); an address nobody can open is not reported.
    g_autoptr(GdkAppLaunchContext) context =
        gdk_display_get_app_launch_context(gdk_display_get_default());
    g_app_info_launch_default_for_uri(url.c_str(), G_APP_LAUNCH_CONTEXT(context), nullptr);
}

std::optional<std::filesystem::path> GtkToolkit::downloadsDirectory() {
    if (const char* named = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD))
        return std::filesystem::path(named);
    // Without the desktop's folder settings, the folder every Linux desktop makes.
    std::error_code ec;
    const std::filesystem::path usual = std::filesystem::path(g_get_home_dir()) / "Downloads";
    if (std::filesystem::is_directory(usual, ec)) return usual;
    return std::nullopt;
}

void GtkToolkit::removeItem(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

GtkWindow* nativeWindow(Window& window) {
    if (auto* backed = dynamic_cast<GtkBackedWindow*>(&window)) return backed->gtkWindow();
    return nullptr;
}

} // namespace vyn::shell::gtk
