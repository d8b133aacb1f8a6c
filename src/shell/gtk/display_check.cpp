#include "shell/gtk/display_check.hpp"

#include "shell/gtk/display_named.hpp"
#include "shell/gtk/mapping/app_identity.hpp"

#include <gtk/gtk.h>

// Made by glib-compile-resources from packaging/icons.gresource.xml.
extern "C" void vyn_icons_register_resource(void);

namespace vyn::shell::gtk {
namespace {

// Where the application's icon lives inside the program (packaging/icons.gresource.xml).
constexpr const char* kIconResourcePath = "/com/vynsoft/VYNInvoice/icons";

} // namespace

bool openDesktopDisplay() {
    if (!desktopDisplayNamed()) return false;
    // X11 first, XWayland included: only there can an application place its windows, and
    // the shell cascades them and puts the first where it was. GDK_BACKEND still chooses.
    gdk_set_allowed_backends("x11,*");
    // The window class the desktop entry names (StartupWMClass), set before GTK starts.
    g_set_prgname(kApplicationId);
    if (!gtk_init_check(nullptr, nullptr)) return false;
    vyn_icons_register_resource();
    gtk_icon_theme_add_resource_path(gtk_icon_theme_get_default(), kIconResourcePath);
    gtk_window_set_default_icon_name(kApplicationId);
    return true;
}

} // namespace vyn::shell::gtk
