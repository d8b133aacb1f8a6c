// The starting window: a small window with the application's icon, its
// name, a sentence and a pulsing progress bar, shown from the application's loop while the
// back-end starts.
#include "shell/gtk/gtk_toolkit.hpp"
#include "shell/gtk/mapping/app_identity.hpp"

namespace vyn::shell::gtk {
namespace {

constexpr guint kPulseMs = 100;
constexpr int kIconPixels = 64;
constexpr int kSpacing = 12;

gboolean pulse(gpointer bar) {
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(bar));
    return G_SOURCE_CONTINUE;
}

gboolean keepOpen(GtkWidget*, GdkEvent*, gpointer) {
    // It goes when the first window or the start-up alert takes its place.
    return TRUE;
}

} // namespace

void GtkToolkit::showStartingWindow(const StartingWindow& spec) {
    if (startingWindow_ != nullptr) return;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* native = GTK_WINDOW(window);
    // Named apart from the main windows, which all carry the application's name alone.
    gtk_window_set_title(native, spec.message.c_str());
    gtk_window_set_deletable(native, FALSE);
    gtk_window_set_resizable(native, FALSE);
    gtk_window_set_position(native, GTK_WIN_POS_CENTER);
    gtk_window_set_type_hint(native, GDK_WINDOW_TYPE_HINT_SPLASHSCREEN);
    g_signal_connect(window, "delete-event", G_CALLBACK(keepOpen), nullptr);

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, kSpacing * 2);
    gtk_container_set_border_width(GTK_CONTAINER(row), kSpacing * 2);
    GtkWidget* icon = gtk_image_new_from_icon_name(kApplicationId, GTK_ICON_SIZE_DIALOG);
    gtk_image_set_pixel_size(GTK_IMAGE(icon), kIconPixels);
    gtk_widget_set_valign(icon, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(row), icon, FALSE, FALSE, 0);

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, kSpacing);
    GtkWidget* name = gtk_label_new(nullptr);
    g_autofree char* markup = g_markup_printf_escaped("<b><big>%s</big></b>", spec.title.c_str());
    gtk_label_set_markup(GTK_LABEL(name), markup);
    gtk_widget_set_halign(name, GTK_ALIGN_START);
    GtkWidget* message = gtk_label_new(spec.message.c_str());
    gtk_widget_set_halign(message, GTK_ALIGN_START);
    GtkWidget* bar = gtk_progress_bar_new();
    gtk_widget_set_size_request(bar, 280, -1);
    gtk_box_pack_start(GTK_BOX(column), name, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), message, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), bar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), column, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), row);

    // The desktop's start-up notification (the busy pointer) stays until the first window
    // or the start-up alert shows, which is when the application has really started.
    gtk_window_set_auto_startup_notification(FALSE);
    gtk_widget_show_all(window);
    gtk_window_set_auto_startup_notification(TRUE);

    startingWindow_ = window;
    startingPulse_ = g_timeout_add(kPulseMs, pulse, bar);
}

void GtkToolkit::closeStartingWindow() {
    if (startingWindow_ == nullptr) return;
    g_source_remove(startingPulse_);
    startingPulse_ = 0;
    gtk_widget_destroy(startingWindow_);
    startingWindow_ = nullptr;
}

void GtkToolkit::runAfter(std::chrono::milliseconds delay, std::function<void()> work) {
    // The default main context is the application's loop, which runs it once it runs.
    auto* pending = new std::function<void()>(std::move(work));
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        pending, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

} // namespace vyn::shell::gtk
