#include "http/blocking_work.hpp"

namespace vyn::http {

asio::thread_pool& blockingPool() {
    // Two threads: a key check may take a while, and a change of phone access must
    // not wait behind it.
    static auto* pool = new asio::thread_pool(2);
    return *pool;
}

} // namespace vyn::http
