#include "shell/starting_window.hpp"

namespace vyn::shell {

StartingWindow startingWindow(std::string_view appTitle, Language language) {
    const LocalizedPair starting{"Starting %s\u2026", "Se pornește %s\u2026"};
    std::string message(starting.in(language));
    message.replace(message.find("%s"), 2, appTitle);
    return StartingWindow{std::string(appTitle), message};
}

AlertSpec startupFailureAlert(std::string_view title, std::string_view message) {
    AlertSpec alert;
    alert.style = AlertStyle::critical;
    alert.messageText = title;
    alert.informativeText = message;
    alert.buttons = {"OK"};
    return alert;
}

} // namespace vyn::shell
