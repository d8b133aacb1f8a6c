#pragma once
// The user script that every web view runs at document start in every frame. In the top
// frame, print() posts the print message to the handler "vyn"; in a sub-frame it opens the
// sub-frame's own document in a new window instead, so that a sub-frame never prints the
// page that embeds it.
#include <string_view>

namespace vyn::shell {

inline constexpr std::string_view kPrintShim =
    "(function(){  window.print = function(){    if (window !== window.top) { var u = "
    "location.href.split('#')[0]; u += (u.indexOf('?') < 0 ? '?' : '&') + 'auto=1'; "
    "window.open(u, '_blank'); return; }    "
    "window.webkit.messageHandlers.vyn.postMessage({type: 'print', title: document.title});  "
    "};})();";

// The script message handler name under which pages reach the shell.
inline constexpr std::string_view kScriptMessageHandlerName = "vyn";

} // namespace vyn::shell
