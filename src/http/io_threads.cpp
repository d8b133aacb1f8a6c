#include "http/io_threads.hpp"

#include "http/loop_threads.hpp"

namespace vyn::http {

IoThreads::IoThreads(unsigned threads)
    : context_(static_cast<int>(std::max(1u, threads))), work_(context_.get_executor()) {
    recordLoopThreads(context_, std::max(1u, threads));
    for (unsigned i = 0; i < std::max(1u, threads); ++i) {
        threads_.emplace_back([this] {
            // Handlers catch their own failures; this only keeps a stray exception
            // from ending the process.
            for (;;) {
                try {
                    context_.run();
                    return;
                } catch (...) {
                }
            }
        });
    }
}

IoThreads::~IoThreads() {
    work_.reset();
    context_.stop();
    for (auto& thread : threads_)
        thread.join();
}

} // namespace vyn::http
