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

int openApplicationModals = 0;

void setShellWindowsSensitive(GtkToolkit& toolkit, bool sensitive) {
    for (const auto& window : toolkit.liveWindows())
        gtk_widget_set_sensitive(GTK_WIDGET(window->gtkWindow()), sensitive);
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

void beginApplicationModal(GtkToolkit& toolkit, GtkWidget* dialog,
                           std::function<void(int)> finish) {
    // GTK's modality reaches only the dialog's own window group; the shell's windows each
    // have one of their own, so they are blocked by hand while the dialog is open. Two
    // such dialogs at once keep them blocked until both have ended.
    if (openApplicationModals++ == 0) setShellWindowsSensitive(toolkit, false);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    beginSheet(dialog, nullptr, [&toolkit, finish = std::move(finish)](int response) {
        if (--openApplicationModals == 0) setShellWindowsSensitive(toolkit, true);
        finish(response);
    });
}

int runDialogBeforeLaunch(GtkWidget* dialog) {
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    return gtk_dialog_run(GTK_DIALOG(dialog));
}

} // namespace vyn::shell::gtk
