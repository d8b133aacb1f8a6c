#include "lan/lan_threads.hpp"

namespace vyn {

// Both live until the process ends and are never destroyed: a running listener is
// not closed at exit, and its connections may still be in flight then.
http::IoThreads& lanIoThreads() {
    static auto* threads = new http::IoThreads(1);
    return *threads;
}

asio::thread_pool& lanBlockingPool() {
    static auto* pool = new asio::thread_pool(1);
    return *pool;
}

} // namespace vyn
