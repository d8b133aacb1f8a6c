#include "reset/key_check_pool.hpp"

#include "reset/key_matches.hpp"

namespace vyn {
namespace {

asio::thread_pool& keyCheckPool() {
    // Never destroyed: a check still running while the process ends must not meet a
    // pool that is being torn down.
    static auto* pool = new asio::thread_pool(2);
    return *pool;
}

asio::awaitable<bool> check(std::string offered) {
    co_return keyMatches(offered);
}

} // namespace

asio::awaitable<bool> keyMatchesOffThread(std::string offered) {
    auto [failure, matched] = co_await asio::co_spawn(keyCheckPool(), check(std::move(offered)),
                                                      asio::as_tuple(asio::use_awaitable));
    co_return !failure && matched;
}

} // namespace vyn
