// The shell object's answers to a page: alert, confirm and prompt, the file chooser, and
// the print message.
#include "shell/page_dialogs.hpp"
#include "shell/print_bridge.hpp"
#include "shell/vyn_app.hpp"

#include <utility>

namespace vyn::shell {

void VYNApp::presentAlert(WebView& webView, const AlertSpec& alert,
                          std::function<void(AlertOutcome)> done) {
    // A dialog blocks only the window that asked, so the others stay usable. A web view
    // without a window has nobody to ask: the dialog ends at once, dismissed.
    if (const auto window = webView.window())
        toolkit_.beginAlertSheet(alert, *window, std::move(done));
    else
        done(AlertOutcome{});
}

void VYNApp::runJavaScriptAlertPanel(WebView& webView, const std::string& message,
                                     std::function<void()> done) {
    presentAlert(webView, pageAlert(appTitle_, message),
                 [done = std::move(done)](const AlertOutcome&) { done(); });
}

void VYNApp::runJavaScriptConfirmPanel(WebView& webView, const std::string& message,
                                       std::function<void(bool)> done) {
    presentAlert(
        webView, pageConfirm(appTitle_, message, interfaceLanguage()),
        [done = std::move(done)](const AlertOutcome& outcome) { done(confirmAnswer(outcome)); });
}

void VYNApp::runJavaScriptTextInputPanel(WebView& webView, const std::string& prompt,
                                         const std::optional<std::string>& defaultText,
                                         std::function<void(std::optional<std::string>)> done) {
    presentAlert(
        webView, pagePrompt(appTitle_, prompt, defaultText, interfaceLanguage()),
        [done = std::move(done)](const AlertOutcome& outcome) { done(promptAnswer(outcome)); });
}

void VYNApp::runOpenPanel(WebView& webView, bool allowsMultipleSelection,
                          std::function<void(ChosenFiles)> done) {
    if (const auto window = webView.window())
        toolkit_.beginOpenPanelSheet(openPanelFor(allowsMultipleSelection), *window,
                                     std::move(done));
    else
        done(std::nullopt);
}

void VYNApp::didReceiveScriptMessage(const ScriptMessage& message) {
    // Whichever frame posted it, the whole web view prints.
    auto job = printJobFor(message.body, appTitle_);
    if (!job || message.webView == nullptr) return;
    job->viewFrame = message.webView->bounds();
    message.webView->print(*job);
}

} // namespace vyn::shell
