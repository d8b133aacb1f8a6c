#pragma once
// Work for the main thread that other threads hand over while the shell's loop runs, and
// also before it runs: the launcher starts the back-end, and may hear back from it, before
// the toolkit exists. Work handed over before the loop is kept until then; work handed
// over once the loop has ended is dropped, since nothing would run it any more.
#include "shell/toolkit.hpp"

#include <functional>
#include <mutex>
#include <vector>

namespace vyn::shell {

class MainThreadQueue {
  public:
    // From any thread.
    void post(std::function<void()> work);
    // On the main thread, before the loop runs: from now on work goes to `toolkit`, the
    // work kept so far first, in the order it came.
    void attach(Toolkit& toolkit);
    // On the main thread, once the loop has ended: later work, and work the toolkit has not
    // run yet, is dropped.
    void close();

  private:
    std::function<void()> guarded(std::function<void()> work);

    std::mutex mutex_;
    Toolkit* toolkit_ = nullptr;
    bool closed_ = false;
    std::vector<std::function<void()>> kept_;
};

} // namespace vyn::shell
