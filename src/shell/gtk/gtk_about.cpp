// The About dialog: GTK's standard one with the application's name, version and icon, the
// shell's copyright line, and the credits in their styles under it.
#include "shell/gtk/gtk_toolkit.hpp"
#include "shell/gtk/mapping/about_markup.hpp"
#include "shell/gtk/mapping/app_identity.hpp"

namespace vyn::shell::gtk {
namespace {

GtkWidget* openAbout = nullptr;

} // namespace

void GtkToolkit::showAboutPanel(const AboutPanel& panel) {
    // One About dialog at a time, with its texts made anew at every request.
    if (openAbout != nullptr) gtk_widget_destroy(openAbout);
    GtkWidget* about = gtk_about_dialog_new();
    GtkAboutDialog* dialog = GTK_ABOUT_DIALOG(about);
    const char* name = g_get_application_name();
    if (name != nullptr) {
        gtk_about_dialog_set_program_name(dialog, name);
        gtk_window_set_title(GTK_WINDOW(about), name);
    }
    gtk_about_dialog_set_version(dialog, VYN_APP_VERSION);
    gtk_about_dialog_set_logo_icon_name(dialog, kApplicationId);
    gtk_about_dialog_set_copyright(dialog, panel.copyright.c_str());

    GtkWidget* credits = gtk_label_new(nullptr);
    gtk_label_set_markup(GTK_LABEL(credits), creditsMarkup(panel.credits).c_str());
    gtk_label_set_justify(GTK_LABEL(credits), GTK_JUSTIFY_CENTER);
    gtk_label_set_line_wrap(GTK_LABEL(credits), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(credits), 48);
    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(about));
    gtk_box_pack_start(GTK_BOX(content), credits, FALSE, FALSE, 0);
    gtk_widget_show(credits);

    openAbout = about;
    g_signal_connect(about, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    g_signal_connect(about, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer) {
                         if (openAbout == widget) openAbout = nullptr;
                     }),
                     nullptr);
    gtk_window_present(GTK_WINDOW(about));
}

} // namespace vyn::shell::gtk
