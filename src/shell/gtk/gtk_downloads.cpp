// Downloads: WebKit starts them on its web context; the shell places each with a save
// dialog, and hears of every failure.
#include "shell/gtk/gtk_toolkit.hpp"
#include "shell/gtk/gtk_web_view.hpp"
#include "shell/vyn_app.hpp"

namespace vyn::shell::gtk {
namespace {

bool isCancellation(const GError* error) {
    return g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER) ||
           g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
}

gboolean onDecideDestination(WebKitDownload* download, gchar* suggestedName, gpointer data) {
    auto* toolkit = static_cast<GtkToolkit*>(data);
    VYNApp* shell = toolkit->delegate();
    if (shell == nullptr) return FALSE;
    std::optional<std::string> suggested;
    if (suggestedName != nullptr && *suggestedName != '\0') suggested = suggestedName;
    // The download waits for its destination until the dialog ends.
    g_object_ref(download);
    shell->decideDownloadDestination(
        GtkShellWebView::from(webkit_download_get_web_view(download)), suggested,
        [download](ChosenDestination chosen) {
            g_autofree char* uri =
                chosen ? g_filename_to_uri(chosen->c_str(), nullptr, nullptr) : nullptr;
            if (uri != nullptr)
                webkit_download_set_destination(download, uri);
            else
                webkit_download_cancel(download);
            g_object_unref(download);
        });
    return TRUE;
}

void onFailed(WebKitDownload*, GError* error, gpointer data) {
    auto* toolkit = static_cast<GtkToolkit*>(data);
    VYNApp* shell = toolkit->delegate();
    if (shell == nullptr || error == nullptr) return;
    DownloadFailure failure;
    // WebKit names a cancellation by its own domains; the shell knows it by one code.
    failure.code = isCancellation(error) ? kDownloadCancelledCode : error->code;
    failure.description = error->message != nullptr ? error->message : "";
    shell->downloadDidFail(failure);
}

void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer data) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), data);
    g_signal_connect(download, "failed", G_CALLBACK(onFailed), data);
}

} // namespace

void connectDownloadSignals(GtkToolkit& toolkit) {
    g_signal_connect(webkit_web_context_get_default(), "download-started",
                     G_CALLBACK(onDownloadStarted), &toolkit);
}

} // namespace vyn::shell::gtk
