#pragma once
// Where each navigation goes: it stays in the window, goes to the system, or becomes a
// download; and what a page's request for a new window does.
#include <optional>
#include <string>

namespace vyn::shell {

// The frame a navigation would load in; none for a request for a new window.
enum class TargetFrame { none, main, sub };

struct NavigationAction {
    std::optional<std::string> url; // the request's absolute address, when it has one
    TargetFrame targetFrame = TargetFrame::main;
    bool shouldPerformDownload = false; // a link with a download attribute, say
};

// What becomes of a navigation, at its action or at its response. The values are WebKit's
// (WKNavigationActionPolicy... and WKNavigationResponsePolicy... agree), so that a backend
// answers both with one mapping.
enum class NavigationPolicy { cancel = 0, allow = 1, download = 2 };

struct ActionDecision {
    NavigationPolicy policy = NavigationPolicy::allow;
    std::optional<std::string> openExternally; // hand this address to the system
    friend bool operator==(const ActionDecision&, const ActionDecision&) = default;
};

// Downloads first; then an address that is not internal and would replace the page or open
// a window is cancelled, and handed to the system when the system may open it; anything
// else (internal, or external inside a sub-frame) loads.
ActionDecision decideNavigationAction(const NavigationAction& action);

enum class PopUpEffect { nothing, openWindow, openExternally };
struct PopUpDecision {
    PopUpEffect effect = PopUpEffect::nothing;
    std::string url;
    friend bool operator==(const PopUpDecision&, const PopUpDecision&) = default;
};

// A new native window for an internal address other than about:; the system for an address
// it may open; nothing otherwise. The page never gets a handle on a new window.
PopUpDecision decidePopUp(const std::optional<std::string>& url);

struct NavigationResponse {
    bool isHTTP = true;
    std::optional<std::string> contentDisposition; // the header's value, when present
    bool canShowMIMEType = true;
};

// An attachment (in any letter case) or a type the web view cannot show becomes a download;
// a response is never cancelled.
NavigationPolicy decideNavigationResponse(const NavigationResponse& response);

} // namespace vyn::shell
