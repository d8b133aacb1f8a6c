// The console stand-in for the native shell: where there is no window system,
// alerts go to standard error and the application runs headless.
#include "core/bridge.h"

#include <cstdio>
#include <unistd.h>

extern "C" void vynRun(const char* startURL, const char* appTitle) {
    std::printf("%s is running at %s\n", appTitle, startURL);
    std::fflush(stdout);
    for (;;)
        pause();
}

extern "C" void vynAlert(const char* title, const char* message) {
    std::fprintf(stderr, "%s\n%s\n", title, message);
}

extern "C" void vynStartupWait(const char*, unsigned, unsigned pauseMs) {
    usleep(pauseMs * 1000u);
}

extern "C" void vynActivateExisting(void) {}
