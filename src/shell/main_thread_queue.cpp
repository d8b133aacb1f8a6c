#include "shell/main_thread_queue.hpp"

#include <utility>

namespace vyn::shell {

std::function<void()> MainThreadQueue::guarded(std::function<void()> work) {
    return [this, work = std::move(work)] {
        {
            const std::lock_guard lock(mutex_);
            if (closed_) return;
        }
        work();
    };
}

void MainThreadQueue::post(std::function<void()> work) {
    Toolkit* toolkit = nullptr;
    {
        const std::lock_guard lock(mutex_);
        if (closed_) return;
        if (toolkit_ == nullptr) {
            kept_.push_back(std::move(work));
            return;
        }
        toolkit = toolkit_;
    }
    // Outside the lock: a toolkit without a thread of its own (the console) runs it at once.
    toolkit->performOnMainThread(guarded(std::move(work)));
}

void MainThreadQueue::attach(Toolkit& toolkit) {
    // Work that comes while the kept work is handed on is kept too, and follows it.
    for (;;) {
        std::vector<std::function<void()>> kept;
        {
            const std::lock_guard lock(mutex_);
            if (kept_.empty()) {
                toolkit_ = &toolkit;
                return;
            }
            kept.swap(kept_);
        }
        for (auto& work : kept)
            toolkit.performOnMainThread(guarded(std::move(work)));
    }
}

void MainThreadQueue::close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    kept_.clear();
}

} // namespace vyn::shell
