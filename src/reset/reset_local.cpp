#include "reset/reset_local.hpp"

#include "core/journal.hpp"
#include "core/messages.hpp"
#include "http/answers.hpp"
#include "http/is_loopback.hpp"
#include "http/json_error.hpp"
#include "reset/key_check_pool.hpp"
#include "reset/offered_key.hpp"

#include <chrono>

namespace vyn {
namespace {

constexpr std::size_t kResetBodyLimit = 8192;
// Slows down guessing; each attempt waits on its own, so others go on meanwhile.
constexpr std::chrono::seconds kWrongKeyWait{1};

asio::awaitable<void> waitAfterWrongKey() {
    asio::steady_timer timer(co_await asio::this_coro::executor, kWrongKeyWait);
    co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
}

} // namespace

asio::awaitable<void> resetLocal(http::Exchange& ex, const http::ReverseProxy& proxy) {
    if (!http::isLoopback(ex)) {
        co_await http::jsonError(ex, 403, message("reset_local_only"));
        co_return;
    }

    auto body = co_await http::readBody(ex, kResetBodyLimit);
    if (!body) {
        co_await http::jsonError(ex, 400, "Bad request");
        co_return;
    }

    if (co_await keyMatchesOffThread(offeredKey(*body))) {
        logLine("local password reset: key verified");
        // The back-end gets the very bytes the client sent, with their length.
        ex.bodyRead = std::move(*body);
        ex.context.keyVerified = true;
        co_await proxy.serve(ex);
        co_return;
    }

    co_await waitAfterWrongKey();
    logLine("local password reset: wrong key");
    co_await http::jsonError(ex, 403, message("reset_bad_key"));
}

} // namespace vyn
