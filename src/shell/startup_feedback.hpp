#pragma once
// The wait for the back-end, as the user sees it. A quick start shows nothing until its
// first window: the toolkit is not even started before kStartingWindowDelay has passed.
// From then on the starting window shows, once, and stays drawn while the wait goes on;
// the first window (VYNApp) or the start-up alert (showStartupAlert) closes it.
#include "shell/toolkit.hpp"

#include <chrono>
#include <functional>
#include <string>

namespace vyn::shell {

class StartupFeedback {
  public:
    // `toolkit` is asked for only once the starting window is due.
    StartupFeedback(std::function<Toolkit&()> toolkit, std::string appTitle);

    // Lets `pause` pass; the back-end was started `waited` ago.
    void wait(std::chrono::milliseconds waited, std::chrono::milliseconds pause);

  private:
    std::function<Toolkit&()> toolkit_;
    std::string appTitle_;
    bool shown_ = false;
};

} // namespace vyn::shell
