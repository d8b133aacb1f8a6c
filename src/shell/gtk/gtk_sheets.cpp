#include "shell/gtk/gtk_sheets.hpp"

#include "shell/gtk/gtk_toolkit.hpp"
#include "shell/gtk/gtk_window.hpp"

#include <memory>
#include <utility>

namespace vyn::shell::gtk {
namespace {

struct Sheet {
    std::function<void(int)> finish;
    bool ended = false;

    void end(int response) {
        if (ended) return;
        ended = true;
        auto finishing = std::move(finish);
        finishing(response);
    }
};

void onResponse(GtkDialog* dialog, int response, gpointer data) {
    static_cast<Sheet*>(data)->end(response);
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

void onDestroy(GtkWidget*, gpointer data) {
    static_cast<Sheet*>(data)->end(GTK_RESPONSE_NONE);
}

void freeSheet(gpointer data, GClosure*) {
    delete static_cast<Sheet*>(data);
}

} // namespace

void beginSheet(GtkWidget* dialog, GtkWindow* parent, std::function<void(int)> finish) {
    auto* sheet = new Sheet{std::move(finish)};
    if (parent != nullptr) {
        // A transient dialog joins its parent's window group; modal, it then blocks only
        // that window. It goes when its parent goes.
        gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
        gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    }
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    g_signal_connect(dialog, "response", G_CALLBACK(onResponse), sheet);
    g_signal_connect_data(dialog, "destroy", G_CALLBACK(onDestroy), sheet, freeSheet,
                          GConnectFlags{});
    gtk_window_present(GTK_WINDOW(dialog));
}

int runApplicationModal(GtkToolkit& toolkit, GtkWidget* dialog) {
    // GTK's modality reaches only the dialog's own window group; the shell's windows each
    // have one of their own, so they are blocked by hand while the dialog runs.
    const auto windows = toolkit.liveWindows();
    for (const auto& window : windows)
        gtk_widget_set_sensitive(GTK_WIDGET(window->gtkWindow()), FALSE);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    for (const auto& window : windows)
        gtk_widget_set_sensitive(GTK_WIDGET(window->gtkWindow()), TRUE);
    return response;
}

} // namespace vyn::shell::gtk
