// Navigation: WebKit's policy decisions, new-window requests and the end of a web
// process, put to the shell object and answered as it decides.
#include "shell/gtk/gtk_toolkit.hpp"
#include "shell/gtk/gtk_web_view.hpp"
#include "shell/vyn_app.hpp"

#include <libsoup/soup.h>

namespace vyn::shell::gtk {
namespace {

std::optional<std::string> urlOf(WebKitURIRequest* request) {
    const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
    if (uri == nullptr || *uri == '\0') return std::nullopt;
    return std::string(uri);
}

void apply(WebKitPolicyDecision* decision, NavigationPolicy policy) {
    switch (policy) {
    case NavigationPolicy::cancel:
        webkit_policy_decision_ignore(decision);
        break;
    case NavigationPolicy::allow:
        webkit_policy_decision_use(decision);
        break;
    case NavigationPolicy::download:
        webkit_policy_decision_download(decision);
        break;
    }
}

// WebKitGTK reports a navigation in some frame, not saying which; a link with a download
// attribute becomes a download inside WebKit itself.
void decideAction(GtkShellWebView& webView, VYNApp& shell, WebKitPolicyDecision* decision,
                  WebKitPolicyDecisionType type) {
    WebKitNavigationAction* navigation = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    NavigationAction action;
    action.url = urlOf(webkit_navigation_action_get_request(navigation));
    action.targetFrame = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? TargetFrame::none
                                                                               : TargetFrame::main;
    if (action.targetFrame == TargetFrame::main && action.url) {
        NavigationAction inSubFrame = action;
        inSubFrame.targetFrame = TargetFrame::sub;
        if (decideNavigationAction(action) != decideNavigationAction(inSubFrame)) {
            // The shell would answer a main frame and a sub-frame differently. The frame shows
            // at the response (or, for the main frame, at its failure to load): let it go on
            // until then, and ask the shell there.
            webView.rememberUndecidedNavigation(*action.url);
            webkit_policy_decision_use(decision);
            return;
        }
    }
    apply(decision, shell.decidePolicyForNavigationAction(action));
}

void decideResponse(GtkShellWebView& webView, VYNApp& shell, WebKitPolicyDecision* decision) {
    auto* responseDecision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    const auto url = urlOf(webkit_response_policy_decision_get_request(responseDecision));
    if (url && webView.takeUndecidedNavigation(*url) &&
        webkit_response_policy_decision_is_main_frame_main_resource(responseDecision)) {
        NavigationAction action;
        action.url = url;
        action.targetFrame = TargetFrame::main;
        const NavigationPolicy policy = shell.decidePolicyForNavigationAction(action);
        if (policy != NavigationPolicy::allow) {
            apply(decision, policy);
            return;
        }
    }
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(responseDecision);
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    NavigationResponse answer;
    answer.isHTTP = headers != nullptr;
    if (headers != nullptr) {
        if (const char* disposition = soup_message_headers_get_one(headers, "Content-Disposition"))
            answer.contentDisposition = disposition;
    }
    answer.canShowMIMEType =
        webkit_response_policy_decision_is_mime_type_supported(responseDecision);
    apply(decision, shell.decidePolicyForNavigationResponse(answer));
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer self) {
    auto* webView = static_cast<GtkShellWebView*>(self);
    VYNApp* shell = webView->toolkit().delegate();
    if (shell == nullptr) return FALSE;
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        decideResponse(*webView, *shell, decision);
    else
        decideAction(*webView, *shell, decision, type);
    return TRUE;
}

GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction* navigation, gpointer self) {
    auto* webView = static_cast<GtkShellWebView*>(self);
    if (VYNApp* shell = webView->toolkit().delegate()) {
        NavigationAction action;
        action.url = urlOf(webkit_navigation_action_get_request(navigation));
        action.targetFrame = TargetFrame::none;
        shell->createWebView(action);
    }
    // The page never gets a handle on a new window.
    return nullptr;
}

gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* failingUri, GError*, gpointer self) {
    auto* webView = static_cast<GtkShellWebView*>(self);
    VYNApp* shell = webView->toolkit().delegate();
    // Only the main frame reports here: a navigation left undecided was the main frame's, and
    // WebKit could not load it itself (mailto:, say).
    if (shell == nullptr || failingUri == nullptr || !webView->takeUndecidedNavigation(failingUri))
        return FALSE;
    NavigationAction action;
    action.url = std::string(failingUri);
    action.targetFrame = TargetFrame::main;
    // Handed to the system, the address leaves the window as it was: no error page.
    return shell->decidePolicyForNavigationAction(action) == NavigationPolicy::cancel;
}

void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
    auto* webView = static_cast<GtkShellWebView*>(self);
    if (VYNApp* shell = webView->toolkit().delegate())
        shell->webContentProcessDidTerminate(*webView);
}

} // namespace

void connectNavigationSignals(GtkShellWebView& webView) {
    WebKitWebView* view = webView.native();
    g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), &webView);
    g_signal_connect(view, "create", G_CALLBACK(onCreate), &webView);
    g_signal_connect(view, "load-failed", G_CALLBACK(onLoadFailed), &webView);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), &webView);
}

} // namespace vyn::shell::gtk
