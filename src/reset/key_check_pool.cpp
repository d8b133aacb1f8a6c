#include "reset/key_check_pool.hpp"

#include "http/blocking_work.hpp"
#include "http/failure_report.hpp"
#include "reset/key_matches.hpp"

namespace vyn {
namespace {

asio::awaitable<bool> check(std::string offered) {
    co_return keyMatches(offered);
}

} // namespace

asio::awaitable<bool> keyMatchesOffThread(std::string offered) {
    auto [failure, matched] = co_await asio::co_spawn(
        http::blockingPool(), check(std::move(offered)), asio::as_tuple(asio::use_awaitable));
    // A check that could not be made lets nobody in.
    if (failure) http::reportFailure("a key check", failure);
    co_return !failure && matched;
}

} // namespace vyn
