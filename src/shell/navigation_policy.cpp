#include "shell/navigation_policy.hpp"

#include "shell/ascii_case.hpp"
#include "shell/internal_address.hpp"

namespace vyn::shell {

ActionDecision decideNavigationAction(const NavigationAction& action) {
    if (action.shouldPerformDownload) return {ActionPolicy::download, std::nullopt};
    if (!isInternalAddress(action.url) && action.targetFrame != TargetFrame::sub) {
        ActionDecision decision{ActionPolicy::cancel, std::nullopt};
        if (action.url && isHandedToSystem(*action.url)) decision.openExternally = action.url;
        return decision;
    }
    return {ActionPolicy::allow, std::nullopt};
}

PopUpDecision decidePopUp(const std::optional<std::string>& url) {
    if (!url) return {};
    if (isInternalAddress(url) && addressParts(*url)->scheme != "about")
        return {PopUpEffect::openWindow, *url};
    if (isHandedToSystem(*url)) return {PopUpEffect::openExternally, *url};
    return {};
}

ResponsePolicy decideNavigationResponse(const NavigationResponse& response) {
    if (response.isHTTP && response.contentDisposition) {
        if (asciiLowerCase(*response.contentDisposition).starts_with("attachment"))
            return ResponsePolicy::download;
    }
    return response.canShowMIMEType ? ResponsePolicy::allow : ResponsePolicy::download;
}

} // namespace vyn::shell
