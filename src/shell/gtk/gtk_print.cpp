// Printing: WebKit's print operation over a copy of the shared print settings.
#include "shell/gtk/gtk_print.hpp"

#include "shell/gtk/gtk_toolkit.hpp"
#include "shell/gtk/gtk_web_view.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace vyn::shell::gtk {
namespace {

struct PendingPrint {
    WebKitWebView* view; // held until the dialog has run
    GtkPrintSettings* settings;
    GtkPageSetup* pageSetup;
    bool showsPrintPanel;
};

void applyMargins(GtkPageSetup* setup, const PageMargins& margins) {
    // In the order the print settings of the other platform take them.
    gtk_page_setup_set_right_margin(setup, margins.right, GTK_UNIT_POINTS);
    gtk_page_setup_set_left_margin(setup, margins.left, GTK_UNIT_POINTS);
    gtk_page_setup_set_bottom_margin(setup, margins.bottom, GTK_UNIT_POINTS);
    gtk_page_setup_set_top_margin(setup, margins.top, GTK_UNIT_POINTS);
}

gboolean runPrint(gpointer data) {
    auto* pending = static_cast<PendingPrint*>(data);
    WebKitPrintOperation* operation = webkit_print_operation_new(pending->view);
    webkit_print_operation_set_print_settings(operation, pending->settings);
    webkit_print_operation_set_page_setup(operation, pending->pageSetup);
    if (pending->showsPrintPanel) {
        GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(pending->view));
        GtkWindow* parent = gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
        // The dialog is modal to the window's own group: the other windows stay usable.
        webkit_print_operation_run_dialog(operation, parent);
    } else {
        webkit_print_operation_print(operation);
    }
    g_object_unref(operation);
    g_object_unref(pending->settings);
    g_object_unref(pending->pageSetup);
    g_object_unref(pending->view);
    delete pending;
    return G_SOURCE_REMOVE;
}

} // namespace

void printWebView(GtkShellWebView& webView, const PrintJob& job) {
    GtkToolkit& toolkit = webView.toolkit();
    GtkPrintSettings* settings = gtk_print_settings_copy(toolkit.sharedPrintSettings());
    GtkPageSetup* pageSetup = gtk_page_setup_copy(toolkit.sharedPageSetup());
    applyMargins(pageSetup, job.margins);
    // The job's title is the name GTK gives the printed file. An empty title would make a
    // hidden file (".pdf"), so GTK's own default name stays then.
    if (!job.jobTitle.empty())
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_BASENAME, job.jobTitle.c_str());
    // WebKit always fits the page width and lays out as many pages as the content needs,
    // never centring vertically: the pagination of the job needs no setting here.
    auto* pending = new PendingPrint{WEBKIT_WEB_VIEW(g_object_ref(webView.native())), settings,
                                     pageSetup, job.showsPrintPanel};
    g_idle_add(runPrint, pending);
}

} // namespace vyn::shell::gtk
