#pragma once
// What shows while the back-end takes its time to start: a small window with the
// application's icon and name, a sentence, and a progress bar that moves without
// measuring anything; and what shows when it does not start.
#include "shell/dialog_specs.hpp"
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

// The alert of a start-up that failed, or of a back-end that could not be kept running: the
// title as its main text, the message under it, critical, with the one button "OK".
AlertSpec startupFailureAlert(std::string_view title, std::string_view message);

} // namespace vyn::shell
