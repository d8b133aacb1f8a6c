#include "shell/navigation_policy.hpp"

#include "base/ascii_case.hpp"
#include "shell/internal_address.hpp"

namespace vyn::shell {

ActionDecision decideNavigationAction(const NavigationAction& action) {
    if (action.shouldPerformDownload) return {NavigationPolicy::download, std::nullopt};
    if (!isInternalAddress(action.url) && action.targetFrame != TargetFrame::sub) {
        ActionDecision decision{NavigationPolicy::cancel, std::nullopt};
        if (action.url && isHandedToSystem(*action.url)) decision.openExternally = action.url;
        return decision;
    }
    return {NavigationPolicy::allow, std::nullopt};
}

PopUpDecision decidePopUp(const std::optional<std::string>& url) {
    if (!url) return {};
    if (isInternalAddress(url) && addressParts(*url)->scheme != "about")
        return {PopUpEffect::openWindow, *url};
    if (isHandedToSystem(*url)) return {PopUpEffect::openExternally, *url};
    return {};
}

NavigationPolicy decideNavigationResponse(const NavigationResponse& response) {
    if (response.isHTTP && response.contentDisposition) {
        if (base::asciiLowerCase(*response.contentDisposition).starts_with("attachment"))
            return NavigationPolicy::download;
    }
    return response.canShowMIMEType ? NavigationPolicy::allow : NavigationPolicy::download;
}

} // namespace vyn::shell
