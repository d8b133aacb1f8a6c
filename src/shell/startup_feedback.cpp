#include "shell/startup_feedback.hpp"

#include "shell/localized.hpp"
#include "shell/starting_window.hpp"

#include <thread>
#include <utility>

namespace vyn::shell {

StartupFeedback::StartupFeedback(std::function<Toolkit&()> toolkit, std::string appTitle)
    : toolkit_(std::move(toolkit)), appTitle_(std::move(appTitle)) {}

void StartupFeedback::wait(std::chrono::milliseconds waited, std::chrono::milliseconds pause) {
    if (!shown_ && waited < kStartingWindowDelay) {
        std::this_thread::sleep_for(pause);
        return;
    }
    Toolkit& toolkit = toolkit_();
    toolkit.runInAutoreleasePool([&] {
        if (!shown_) {
            shown_ = true;
            toolkit.showStartingWindow(startingWindow(appTitle_, interfaceLanguage()));
        }
        toolkit.waitHandlingEvents(pause);
    });
}

} // namespace vyn::shell
