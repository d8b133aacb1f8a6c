#include "reset/key_check_pool.hpp"

#include "http/blocking_work.hpp"
#include "http/failure_report.hpp"
#include "reset/key_matches.hpp"

namespace vyn {

asio::awaitable<bool> keyMatchesOffThread(std::string offered) {
    try {
        co_return co_await http::offload(
            [offered = std::move(offered)] { return keyMatches(offered); });
    } catch (...) {
        // A check that could not be made lets nobody in.
        http::reportFailure("a key check", std::current_exception());
        co_return false;
    }
}

} // namespace vyn
