#include "shell/run_shell.hpp"

#include "shell/localized.hpp"
#include "shell/main_menu.hpp"
#include "shell/starting_window.hpp"

namespace vyn::shell {

void vynBuildMainMenu(Toolkit& toolkit, std::string_view appTitle) {
    toolkit.setMainMenu(mainMenu(appTitle, interfaceLanguage()));
}

void runShell(Toolkit& toolkit, VYNApp& shell) {
    toolkit.setRegularActivationPolicy();
    toolkit.setDelegate(shell);
    vynBuildMainMenu(toolkit, shell.appTitle());
    // No window exists yet: the first opens once launching has finished inside the loop.
    toolkit.run();
}

void showStartupAlert(Toolkit& toolkit, std::string_view title, std::string_view message) {
    // The alert takes the starting window's place.
    toolkit.closeStartingWindow();
    toolkit.activate();
    toolkit.runModalAlert(startupFailureAlert(title, message));
}

void activateExistingCopy(Toolkit& toolkit) {
    const auto identifier = toolkit.bundleIdentifier();
    if (!identifier) return;
    const int self = toolkit.processIdentifier();
    for (const auto& copy : toolkit.runningApplications(*identifier)) {
        if (copy->processIdentifier() != self) {
            // Activation alone would bring forward a copy whose last window was closed with
            // nothing to see; opened again, it shows a window, as from its Dock icon.
            copy->reopen();
            return;
        }
    }
}

} // namespace vyn::shell
