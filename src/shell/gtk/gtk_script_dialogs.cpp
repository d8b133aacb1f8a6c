// What a page asks of its browser: alert, confirm and prompt through WebKit's
// script-dialog signal, and a file input's chooser through run-file-chooser. Each is
// answered asynchronously, when the shell's sheet ends.
#include "shell/gtk/gtk_toolkit.hpp"
#include "shell/gtk/gtk_web_view.hpp"
#include "shell/vyn_app.hpp"

namespace vyn::shell::gtk {
namespace {

// Held until the shell's sheet ends, so WebKit keeps the page waiting.
struct HeldDialog {
    WebKitScriptDialog* dialog;
    explicit HeldDialog(WebKitScriptDialog* held) : dialog(webkit_script_dialog_ref(held)) {}
    HeldDialog(const HeldDialog& other) : dialog(webkit_script_dialog_ref(other.dialog)) {}
    HeldDialog& operator=(const HeldDialog&) = delete;
    ~HeldDialog() { webkit_script_dialog_unref(dialog); }
};

gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
    auto* webView = static_cast<GtkShellWebView*>(self);
    VYNApp* shell = webView->toolkit().delegate();
    if (shell == nullptr) return FALSE;
    const char* text = webkit_script_dialog_get_message(dialog);
    const std::string message = text != nullptr ? text : "";
    HeldDialog held(dialog);
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
        shell->runJavaScriptAlertPanel(*webView, message,
                                       [held] { webkit_script_dialog_close(held.dialog); });
        return TRUE;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        shell->runJavaScriptConfirmPanel(*webView, message, [held](bool confirmed) {
            webkit_script_dialog_confirm_set_confirmed(held.dialog, confirmed);
            webkit_script_dialog_close(held.dialog);
        });
        return TRUE;
    case WEBKIT_SCRIPT_DIALOG_PROMPT: {
        std::optional<std::string> defaultText;
        if (const char* given = webkit_script_dialog_prompt_get_default_text(dialog))
            defaultText = given;
        shell->runJavaScriptTextInputPanel(
            *webView, message, defaultText, [held](std::optional<std::string> answer) {
                // A prompt closed without a text answers null to the page.
                if (answer) webkit_script_dialog_prompt_set_text(held.dialog, answer->c_str());
                webkit_script_dialog_close(held.dialog);
            });
        return TRUE;
    }
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        // The shell asks nothing before a page is left, as WebKit elsewhere does without a
        // delegate for it: the page goes.
        webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
        webkit_script_dialog_close(dialog);
        return TRUE;
    }
    return FALSE;
}

gboolean onRunFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer self) {
    auto* webView = static_cast<GtkShellWebView*>(self);
    VYNApp* shell = webView->toolkit().delegate();
    if (shell == nullptr) return FALSE;
    g_object_ref(request);
    shell->runOpenPanel(*webView, webkit_file_chooser_request_get_select_multiple(request),
                        [request](ChosenFiles files) {
                            if (files) {
                                std::vector<const char*> names;
                                for (const auto& path : *files)
                                    names.push_back(path.c_str());
                                names.push_back(nullptr);
                                webkit_file_chooser_request_select_files(request, names.data());
                            } else {
                                webkit_file_chooser_request_cancel(request);
                            }
                            g_object_unref(request);
                        });
    return TRUE;
}

} // namespace

void connectPageRequestSignals(GtkShellWebView& webView) {
    WebKitWebView* view = webView.native();
    g_signal_connect(view, "script-dialog", G_CALLBACK(onScriptDialog), &webView);
    g_signal_connect(view, "run-file-chooser", G_CALLBACK(onRunFileChooser), &webView);
}

} // namespace vyn::shell::gtk
