// The native bridge functions that the launcher core calls, on the selected toolkit.
#include "shell/bridge.h"

#include "shell/run_shell.hpp"
#include "shell/shared_toolkit.hpp"
#include "shell/startup_feedback.hpp"
#include "shell/vyn_app.hpp"

#include <string>

namespace {

std::string copied(const char* text) {
    return text != nullptr ? std::string(text) : std::string();
}

} // namespace

extern "C" void vynRun(const char* startURL, const char* appTitle) {
    using namespace vyn::shell;
    Toolkit& toolkit = sharedToolkit();
    toolkit.runInAutoreleasePool([&] {
        // The one shell object lives for the rest of the process: the toolkit may still
        // call it while the process ends inside the event loop.
        static VYNApp* shell = nullptr;
        shell = new VYNApp(toolkit, copied(startURL), copied(appTitle), [] { vynWillQuit(); });
        runShell(toolkit, *shell);
    });
}

extern "C" void vynAlert(const char* title, const char* message) {
    using namespace vyn::shell;
    Toolkit& toolkit = sharedToolkit();
    toolkit.runInAutoreleasePool(
        [&] { showStartupAlert(toolkit, copied(title), copied(message)); });
}

extern "C" void vynStartupWait(const char* appTitle, unsigned waitedMs, unsigned pauseMs) {
    using namespace vyn::shell;
    // One wait for the one start of the process; the toolkit is made only once it shows.
    static StartupFeedback feedback([]() -> Toolkit& { return sharedToolkit(); }, copied(appTitle));
    feedback.wait(std::chrono::milliseconds(waitedMs), std::chrono::milliseconds(pauseMs));
}

extern "C" void vynFailAndQuit(const char* title, const char* message) {
    using namespace vyn::shell;
    failAndQuit(sharedToolkit(), copied(title), copied(message));
}

extern "C" void vynActivateExisting(void) {
    using namespace vyn::shell;
    Toolkit& toolkit = sharedToolkit();
    toolkit.runInAutoreleasePool([&] { activateExistingCopy(toolkit); });
}
