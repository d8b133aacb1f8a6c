// The shell object's navigation decisions, new-window requests and downloads.
#include "shell/vyn_app.hpp"

#include <utility>

namespace vyn::shell {

NavigationPolicy VYNApp::decidePolicyForNavigationAction(const NavigationAction& action) {
    const ActionDecision decision = decideNavigationAction(action);
    if (decision.openExternally) toolkit_.openURL(*decision.openExternally);
    return decision.policy;
}

NavigationPolicy VYNApp::decidePolicyForNavigationResponse(const NavigationResponse& response) {
    return decideNavigationResponse(response);
}

void VYNApp::createWebView(const NavigationAction& action) {
    // Sized and placed like any other window of the shell, whatever the page asked for.
    const PopUpDecision decision = decidePopUp(action.url);
    switch (decision.effect) {
    case PopUpEffect::openWindow:
        openWindow(decision.url);
        break;
    case PopUpEffect::openExternally:
        toolkit_.openURL(decision.url);
        break;
    case PopUpEffect::nothing:
        break;
    }
}

void VYNApp::decideDownloadDestination(WebView* downloadWebView,
                                       const std::optional<std::string>& suggestedName,
                                       std::function<void(ChosenDestination)> done) {
    const SavePanelSpec panel = downloadSavePanel(suggestedName, toolkit_.downloadsDirectory());
    // The user confirmed replacing what is there in the panel itself; the engine needs the
    // place free to write the file.
    auto finish = [this, done = std::move(done)](ChosenDestination chosen) {
        if (chosen) toolkit_.removeItem(*chosen);
        done(std::move(chosen));
    };
    std::shared_ptr<Window> parent = downloadWebView ? downloadWebView->window() : nullptr;
    if (!parent) parent = toolkit_.keyWindow();
    if (parent)
        toolkit_.beginSavePanelSheet(panel, *parent, std::move(finish));
    else
        toolkit_.beginModalSavePanel(panel, std::move(finish));
}

void VYNApp::downloadDidFail(const DownloadFailure& failure) {
    if (const auto alert = downloadFailureAlert(failure, interfaceLanguage()))
        toolkit_.beginModalAlert(*alert, [](const AlertOutcome&) {});
}

} // namespace vyn::shell
