// The native bridge functions that the launcher core calls, on the selected toolkit.
#include "shell/bridge.h"

#include "shell/main_thread_queue.hpp"
#include "shell/run_shell.hpp"
#include "shell/shared_toolkit.hpp"
#include "shell/vyn_app.hpp"

#include <string>

namespace {

std::string copied(const char* text) {
    return text != nullptr ? std::string(text) : std::string();
}

// What other threads hand to the main thread, kept until vynRun's loop runs.
vyn::shell::MainThreadQueue& mainThreadQueue() {
    static vyn::shell::MainThreadQueue queue;
    return queue;
}

// The one shell object, for the rest of the process once vynRun has made it: the toolkit may
// still call it while the process ends inside the event loop. Main thread only.
vyn::shell::VYNApp* runningShell = nullptr;

} // namespace

extern "C" void vynRun(const char* startURL, const char* appTitle) {
    using namespace vyn::shell;
    Toolkit& toolkit = sharedToolkit();
    toolkit.runInAutoreleasePool([&] {
        runningShell =
            new VYNApp(toolkit, copied(startURL), copied(appTitle), [] { vynWillQuit(); });
        runningShell->awaitBackend();
        mainThreadQueue().attach(toolkit);
        runShell(toolkit, *runningShell);
        mainThreadQueue().close();
    });
}

extern "C" void vynStartupReady(void) {
    if (runningShell != nullptr) runningShell->backendReady();
}

extern "C" void vynPerformOnMainThread(void (*work)(void* context), void* context) {
    mainThreadQueue().post([work, context] { work(context); });
}

extern "C" void vynAlert(const char* title, const char* message) {
    using namespace vyn::shell;
    Toolkit& toolkit = sharedToolkit();
    toolkit.runInAutoreleasePool(
        [&] { showStartupAlert(toolkit, copied(title), copied(message)); });
}

extern "C" void vynFailAndQuit(const char* title, const char* message) {
    mainThreadQueue().post([title = copied(title), message = copied(message)] {
        if (runningShell != nullptr) runningShell->failAndQuit(title, message);
    });
}

extern "C" void vynActivateExisting(void) {
    using namespace vyn::shell;
    Toolkit& toolkit = sharedToolkit();
    toolkit.runInAutoreleasePool([&] { activateExistingCopy(toolkit); });
}
