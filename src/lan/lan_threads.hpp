#pragma once
// Where phone access does its work: the LAN listener's own event loop, and a
// worker for the blocking steps (listing interfaces, running scutil, writing
// retea.json) so that they never stall a thread that serves connections.
#include "http/io_threads.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <type_traits>
#include <utility>

namespace vyn {

// One thread serves every connection of the LAN listener: phones make little
// traffic, and the machine's cores are left to the public listener and the back-end.
http::IoThreads& lanIoThreads();

asio::thread_pool& lanBlockingPool();

// Runs `work` on the blocking worker and resumes the caller on its own executor
// with the result. No lock may be held across the co_await of this.
template <class Work> asio::awaitable<std::invoke_result_t<Work&>> offload(Work work) {
    using Result = std::invoke_result_t<Work&>;
    co_return co_await asio::co_spawn(
        lanBlockingPool(),
        [work = std::move(work)]() mutable -> asio::awaitable<Result> { co_return work(); },
        asio::use_awaitable);
}

} // namespace vyn
