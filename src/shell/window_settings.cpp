#include "shell/window_settings.hpp"

#include "shell/print_shim.hpp"

namespace vyn::shell {
namespace {
constexpr Size kContentSize{1440, 920};
constexpr Size kMinimumSize{980, 640};
} // namespace

WindowSettings windowSettings(const std::string& appTitle) {
    return WindowSettings{kContentSize,
                          kStyleTitled | kStyleClosable | kStyleMiniaturizable | kStyleResizable,
                          appTitle, kMinimumSize, false};
}

WebViewSettings webViewSettings() {
    return WebViewSettings{kContentSize, std::string(kScriptMessageHandlerName),
                           UserScript{std::string(kPrintShim), true, false}, true, true};
}

} // namespace vyn::shell
