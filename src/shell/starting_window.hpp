#pragma once
// What shows while the back-end takes its time to start: a small window with the
// application's icon and name, a sentence, and a progress bar that moves without
// measuring anything.
#include "shell/localized.hpp"

#include <chrono>
#include <string>
#include <string_view>

namespace vyn::shell {

// A back-end ready within this long after its start opens the first window before
// anything else shows.
inline constexpr std::chrono::milliseconds kStartingWindowDelay{1000};

struct StartingWindow {
    std::string title;   // the application's name, beside its icon
    std::string message; // what is going on; also the window's title
    friend bool operator==(const StartingWindow&, const StartingWindow&) = default;
};

StartingWindow startingWindow(std::string_view appTitle, Language language);

} // namespace vyn::shell
