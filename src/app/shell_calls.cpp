#include "app/shell_calls.hpp"

#include "core/supervisor.hpp"
#include "core/version.hpp"
#include "shell/bridge.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace vyn {
namespace {

std::mutex quitWorkLock;
std::function<void()> quitWork;

// Takes the work at quit, so that it runs once.
std::function<void()> takeQuitWork() {
    const std::lock_guard hold(quitWorkLock);
    return std::exchange(quitWork, nullptr);
}

} // namespace

QuitWork::QuitWork(std::function<void()> work) {
    const std::lock_guard hold(quitWorkLock);
    quitWork = std::move(work);
}

QuitWork::~QuitWork() {
    const std::lock_guard hold(quitWorkLock);
    quitWork = nullptr;
}

bool headlessMode() {
    const char* value = std::getenv("VYN_NOUI");
    return value != nullptr && *value != '\0';
}

void runUI(const std::string& startURL) {
    const std::string title = kAppTitle;
    vynRun(startURL.c_str(), title.c_str());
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

void showErrorAndQuit(const std::string& message) {
    if (headlessMode()) {
        showError(message);
        return;
    }
    const std::string title = kAppTitle;
    vynFailAndQuit(title.c_str(), message.c_str());
}

} // namespace vyn

// The shell calls this as the application terminates, so the back-end never outlives a
// normal quit. On macOS the process ends right after it returns, inside AppKit's Quit.
extern "C" void vynWillQuit(void) {
    vyn::stopServerForGood();
    if (const auto work = vyn::takeQuitWork()) work();
    std::fflush(stdout);
    std::fflush(stderr);
}
