#pragma once
// Whether the environment names a display at all: without one the desktop toolkit cannot
// start, and the launcher need not even load it.
#include <cstdlib>
#include <initializer_list>

namespace vyn::shell::gtk {

inline bool desktopDisplayNamed() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

} // namespace vyn::shell::gtk
