// The application: a GtkApplication registered on the session bus under the
// application's identifier, its event loop, activation, quitting and the key window.
#include "shell/gtk/gtk_toolkit.hpp"
#include "shell/gtk/gtk_window.hpp"
#include "shell/gtk/mapping/app_identity.hpp"
#include "shell/vyn_app.hpp"

#include <gdk/gdkx.h>

#include <unistd.h>

namespace vyn::shell::gtk {
namespace {

GtkToolkit* runningToolkit = nullptr;

// The display went away (the X server ended with the session): GTK would end the process
// on the spot, so the shell hears that the application terminates first.
int onDisplayLost(Display*) {
    if (runningToolkit != nullptr) {
        for (const auto& window : runningToolkit->liveWindows())
            window->saveFrameNow();
        if (VYNApp* shell = runningToolkit->delegate()) shell->applicationWillTerminate();
    }
    _exit(0);
}

// The desktop's own Quit for the application (a dock's or a panel's menu) activates the
// action "app.quit": it ends the application as the menu's Quit does.
void addQuitAction(GtkApplication* application, GtkToolkit& toolkit) {
    g_autoptr(GSimpleAction) quit = g_simple_action_new("quit", nullptr);
    g_signal_connect(quit, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer self) {
                         static_cast<GtkToolkit*>(self)->quit();
                     }),
                     &toolkit);
    g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(quit));
}

} // namespace

void GtkToolkit::setRegularActivationPolicy() {
    // Every GTK application has its windows in the desktop's switcher; the launcher entry
    // comes with the installed desktop file.
}

void GtkToolkit::setDelegate(VYNApp& shell) {
    delegate_ = &shell;
    // The name the desktop and the About dialog show.
    g_set_application_name(shell.appTitle().c_str());
}

void GtkToolkit::createApplication() {
    application_ = gtk_application_new(kApplicationId, G_APPLICATION_DEFAULT_FLAGS);
    // The desktop session asks the application to quit when the user logs out.
    g_object_set(application_, "register-session", TRUE, nullptr);
    g_autoptr(GError) error = nullptr;
    const bool registered = g_application_register(G_APPLICATION(application_), nullptr, &error);
    if (!registered || g_application_get_is_remote(G_APPLICATION(application_))) {
        // The public port decided that this copy runs; the identifier is held by a copy on
        // another port, so this one runs without receiving activations.
        g_object_unref(application_);
        application_ = gtk_application_new(kApplicationId, G_APPLICATION_NON_UNIQUE);
    }
    addQuitAction(application_, *this);
    g_signal_connect(application_, "activate", G_CALLBACK(onActivate), this);
    g_signal_connect(application_, "shutdown", G_CALLBACK(onShutdown), this);
}

void GtkToolkit::run() {
    createApplication();
    // Closing the last window leaves the application running: only Quit ends it.
    g_application_hold(G_APPLICATION(application_));
    runningToolkit = this;
    if (GDK_IS_X11_DISPLAY(gdk_display_get_default())) XSetIOErrorHandler(onDisplayLost);
    g_application_run(G_APPLICATION(application_), 0, nullptr);
    runningToolkit = nullptr;
}

void GtkToolkit::onActivate(GApplication*, gpointer self) {
    auto* toolkit = static_cast<GtkToolkit*>(self);
    VYNApp* shell = toolkit->delegate_;
    if (shell == nullptr) return;
    if (!toolkit->launched_) {
        toolkit->launched_ = true;
        shell->applicationDidFinishLaunching();
        return;
    }
    // Another start of the application while it runs. Linux has no Dock icon to click, so
    // the activation is also the reopen: the windows come forward, and a copy showing none
    // restores one or opens one.
    bool visible = false;
    for (const auto& window : toolkit->liveWindows())
        visible = visible || window->isVisibleOnScreen();
    if (visible) toolkit->presentWindows();
    shell->applicationShouldHandleReopen(visible);
}

void GtkToolkit::onShutdown(GApplication*, gpointer self) {
    auto* toolkit = static_cast<GtkToolkit*>(self);
    for (const auto& window : toolkit->liveWindows())
        window->saveFrameNow();
    if (toolkit->delegate_ != nullptr) toolkit->delegate_->applicationWillTerminate();
}

void GtkToolkit::performOnMainThread(std::function<void()> work) {
    // The default main context is GTK's, which the main thread runs; adding a source
    // to it is safe from any thread.
    auto* pending = new std::function<void()>(std::move(work));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        pending, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void GtkToolkit::quit() {
    // The loop stops; "shutdown" then tells the shell, and vynRun returns.
    if (application_ != nullptr) g_application_quit(G_APPLICATION(application_));
}

void GtkToolkit::windowDidClose() {
    refreshWindowMenus();
    if (delegate_ != nullptr && delegate_->windows().empty() &&
        delegate_->applicationShouldTerminateAfterLastWindowClosed())
        quit();
}

void GtkToolkit::presentWindows() {
    // In the order they were opened, so the newest ends in front.
    for (const auto& window : liveWindows())
        if (window->isVisibleOnScreen()) gtk_window_present(window->gtkWindow());
}

void GtkToolkit::activate() {
    presentWindows();
}

std::shared_ptr<Window> GtkToolkit::keyWindow() {
    std::shared_ptr<Window> key;
    g_autoptr(GList) toplevels = gtk_window_list_toplevels();
    for (GList* each = toplevels; each != nullptr && !key; each = each->next) {
        auto* window = GTK_WINDOW(each->data);
        if (!gtk_window_is_active(window) || !gtk_widget_get_visible(GTK_WIDGET(window))) continue;
        if (auto shellWindow = this->shellWindow(window))
            key = std::move(shellWindow);
        else
            key = std::make_shared<GtkPlainWindow>(window);
    }
    return key;
}

} // namespace vyn::shell::gtk
