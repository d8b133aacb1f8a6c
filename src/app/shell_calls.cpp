#include "app/shell_calls.hpp"

#include "core/supervisor.hpp"
#include "core/version.hpp"
#include "shell/bridge.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace vyn {

bool headlessMode() {
    const char* value = std::getenv("VYN_NOUI");
    return value != nullptr && *value != '\0';
}

void runUI(const std::string& startURL) {
    const std::string title = kAppTitle;
    vynRun(startURL.c_str(), title.c_str());
}

void waitWhileStarting(std::chrono::milliseconds waited, std::chrono::milliseconds pause) {
    if (headlessMode()) {
        std::this_thread::sleep_for(pause);
        return;
    }
    const std::string title = kAppTitle;
    vynStartupWait(title.c_str(), static_cast<unsigned>(waited.count()),
                   static_cast<unsigned>(pause.count()));
}

void showError(const std::string& message) {
    const std::string title = kAppTitle;
    if (headlessMode()) {
        std::fprintf(stderr, "%s\n%s\n", title.c_str(), message.c_str());
        std::fflush(stderr);
        return;
    }
    vynAlert(title.c_str(), message.c_str());
}

} // namespace vyn

// The shell calls this as the application terminates, so the back-end never
// outlives a normal quit.
extern "C" void vynWillQuit(void) {
    vyn::stopServerForGood();
}
