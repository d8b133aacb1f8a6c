#pragma once
// The one small pool where blocking work runs (key derivation, listing network
// interfaces, running a program, writing a settings file), so that it never holds
// up a thread that serves connections.
#include "http/beast.hpp"

#include <type_traits>
#include <utility>

namespace vyn::http {

// Never destroyed: work still running while the process ends must not meet a pool
// that is being torn down.
asio::thread_pool& blockingPool();

// Runs `work` on `where` (the pool, or a strand of it for work that must run in
// order) and resumes the caller on its own executor with the result. An exception
// from `work` comes back as the caller's. No lock may be held across the co_await
// of this.
template <class Executor, class Work>
asio::awaitable<std::invoke_result_t<Work&>> offload(Executor where, Work work) {
    using Result = std::invoke_result_t<Work&>;
    co_return co_await asio::co_spawn(
        where, [work = std::move(work)]() mutable -> asio::awaitable<Result> { co_return work(); },
        asio::use_awaitable);
}

template <class Work> asio::awaitable<std::invoke_result_t<Work&>> offload(Work work) {
    auto where = blockingPool().get_executor();
    co_return co_await offload(std::move(where), std::move(work));
}

} // namespace vyn::http
