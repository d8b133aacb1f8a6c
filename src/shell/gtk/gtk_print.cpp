// Printing: GTK's print dialog of our own, on the web view's window, whose choices then go
// to WebKit's print operation. WebKit's own dialog would run a loop of its own until it
// ends, and Quit, chosen in another window meanwhile, would wait for it.
#include "shell/gtk/gtk_print.hpp"

#include "shell/gtk/gtk_sheets.hpp"
#include "shell/gtk/gtk_toolkit.hpp"
#include "shell/gtk/gtk_web_view.hpp"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

namespace vyn::shell::gtk {
namespace {

// What WebKit lays out itself; the print system does the rest.
constexpr GtkPrintCapabilities kWebKitCapabilities = static_cast<GtkPrintCapabilities>(
    GTK_PRINT_CAPABILITY_NUMBER_UP | GTK_PRINT_CAPABILITY_NUMBER_UP_LAYOUT |
    GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_REVERSE | GTK_PRINT_CAPABILITY_COPIES |
    GTK_PRINT_CAPABILITY_COLLATE | GTK_PRINT_CAPABILITY_SCALE);

struct PendingPrint {
    WebKitWebView* view; // held until the print has been handed to WebKit, or dropped
    GtkPrintSettings* settings;
    GtkPageSetup* pageSetup;
    bool showsPrintPanel;

    ~PendingPrint() {
        g_object_unref(settings);
        g_object_unref(pageSetup);
        g_object_unref(view);
    }
};

void applyMargins(GtkPageSetup* setup, const PageMargins& margins) {
    // In the order the print settings of the other platform take them.
    gtk_page_setup_set_right_margin(setup, margins.right, GTK_UNIT_POINTS);
    gtk_page_setup_set_left_margin(setup, margins.left, GTK_UNIT_POINTS);
    gtk_page_setup_set_bottom_margin(setup, margins.bottom, GTK_UNIT_POINTS);
    gtk_page_setup_set_top_margin(setup, margins.top, GTK_UNIT_POINTS);
}

void printWith(WebKitWebView* view, GtkPrintSettings* settings, GtkPageSetup* pageSetup) {
    g_autoptr(WebKitPrintOperation) operation = webkit_print_operation_new(view);
    webkit_print_operation_set_print_settings(operation, settings);
    webkit_print_operation_set_page_setup(operation, pageSetup);
    webkit_print_operation_print(operation);
}

void askThenPrint(PendingPrint* pending) {
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(pending->view));
    GtkWindow* parent = gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
    GtkWidget* dialog = gtk_print_unix_dialog_new(nullptr, parent);
    GtkPrintUnixDialog* print = GTK_PRINT_UNIX_DIALOG(dialog);
    gtk_print_unix_dialog_set_settings(print, pending->settings);
    gtk_print_unix_dialog_set_page_setup(print, pending->pageSetup);
    gtk_print_unix_dialog_set_embed_page_setup(print, TRUE);
    gtk_print_unix_dialog_set_manual_capabilities(print, kWebKitCapabilities);
    // A sheet on the web view's window: the other windows, and Quit, stay usable.
    beginSheet(dialog, parent, [pending, print](int response) {
        if (response == GTK_RESPONSE_OK) {
            g_autoptr(GtkPrintSettings) chosen = gtk_print_unix_dialog_get_settings(print);
            if (GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(print))
                gtk_print_settings_set_printer(chosen, gtk_printer_get_name(printer));
            printWith(pending->view, chosen, gtk_print_unix_dialog_get_page_setup(print));
        }
        delete pending;
    });
}

gboolean startPrint(gpointer data) {
    auto* pending = static_cast<PendingPrint*>(data);
    if (pending->showsPrintPanel) {
        askThenPrint(pending);
    } else {
        printWith(pending->view, pending->settings, pending->pageSetup);
        delete pending;
    }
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
    g_idle_add(startPrint, pending);
}

} // namespace vyn::shell::gtk
