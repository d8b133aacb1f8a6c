#include "lan/lan_threads.hpp"

namespace vyn {

// Lives until the process ends and is never destroyed: a running listener is not
// closed at exit, and its connections may still be in flight then.
http::IoThreads& lanIoThreads() {
    static auto* threads = new http::IoThreads(1);
    return *threads;
}

asio::strand<asio::thread_pool::executor_type> lanBlockingWork() {
    static const auto strand = asio::make_strand(http::blockingPool());
    return strand;
}

} // namespace vyn
