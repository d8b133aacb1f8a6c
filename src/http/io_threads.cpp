#include "http/io_threads.hpp"

#include "http/failure_report.hpp"
#include "http/loop_threads.hpp"

#include <algorithm>

namespace vyn::http {

IoThreads::IoThreads(unsigned loops) {
    const unsigned count = std::max(1u, loops);
    for (unsigned i = 0; i < count; ++i) {
        Loop loop;
        // One thread runs each loop, which the hint lets Asio count on; other threads
        // still hand work to it (accepted sockets, finished key checks), so its locking
        // stays on.
        loop.context = std::make_unique<asio::io_context>(1);
        loop.work = std::make_unique<asio::executor_work_guard<asio::io_context::executor_type>>(
            loop.context->get_executor());
        recordLoopThreads(*loop.context, 1);
        loops_.push_back(std::move(loop));
    }
    for (auto& loop : loops_) {
        threads_.emplace_back([context = loop.context.get()] {
            // Handlers catch their own failures; this only keeps a stray exception
            // from ending the process.
            for (;;) {
                try {
                    context->run();
                    return;
                } catch (...) {
                    reportFailure("an event loop", std::current_exception());
                }
            }
        });
    }
}

IoThreads::~IoThreads() {
    stop();
    // A stop from one of the loops' own threads left that thread to end by itself.
    for (auto& thread : threads_)
        if (thread.joinable()) thread.join();
}

void IoThreads::stop() {
    for (auto& loop : loops_) {
        loop.work->reset();
        loop.context->stop();
    }
    for (auto& thread : threads_)
        if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
}

std::vector<asio::any_io_executor> IoThreads::executors() const {
    std::vector<asio::any_io_executor> result;
    for (const auto& loop : loops_)
        result.emplace_back(loop.context->get_executor());
    return result;
}

} // namespace vyn::http
