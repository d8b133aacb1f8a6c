#include "lan/lan_control.hpp"

#include "base/html_safe_json.hpp"
#include "core/token.hpp"
#include "http/answers.hpp"
#include "http/is_loopback.hpp"
#include "http/request_body.hpp"
#include "lan/json_members.hpp"
#include "lan/lan_listener.hpp"
#include "lan/lan_state.hpp"
#include "lan/lan_status.hpp"
#include "lan/lan_threads.hpp"

#include <boost/json/stream_parser.hpp>

#include <algorithm>
#include <mutex>

namespace vyn {
namespace {

constexpr std::size_t kControlBodyLimit = 1024;

// At most the first `limit` bytes of the body. A control request is whatever JSON
// value ends within them; what follows is never looked at.
asio::awaitable<std::string> readBodyPrefix(http::Exchange& ex, std::size_t limit) {
    std::string body;
    while (body.size() < limit) {
        const auto piece = co_await http::nextBodyPiece(ex, limit - body.size());
        if (!piece) {
            ex.keepAlive = false;
            break;
        }
        if (piece->size() == 0) break;
        body.append(static_cast<const char*>(piece->data()),
                    std::min(piece->size(), limit - body.size()));
    }
    co_return body;
}

bool asksForChange(const http::Exchange& ex) {
    const auto found = ex.header().find("X-VYN");
    return found != ex.header().end() && found->value() == "1";
}

} // namespace

ControlRequest decodeControlRequest(std::string_view body) {
    ControlRequest change;
    boost::json::stream_parser parser({}, lenientJsonOptions());
    boost::system::error_code ec;
    parser.write_some(body.data(), body.size(), ec);
    if (ec || !parser.done()) return change;
    const boost::json::value value = parser.release();
    if (!value.is_object()) return change;
    for (const auto& member : value.get_object()) {
        if (base::equalsIgnoringAsciiCase(member.key(), "enabled")) {
            if (member.value().is_bool())
                change.enabled = member.value().get_bool();
            else if (member.value().is_null())
                change.enabled.reset();
        } else if (base::equalsIgnoringAsciiCase(member.key(), "regenerate")) {
            if (member.value().is_bool()) change.regenerate = member.value().get_bool();
        }
    }
    return change;
}

void applyControlRequest(const ControlRequest& change) {
    bool enabled = false;
    std::string replacedToken;
    {
        LanState& lan = lanState();
        const std::lock_guard guard(lan.lock);
        if (change.regenerate) {
            replacedToken = lan.settings.token;
            lan.settings.token = newToken();
        }
        if (change.enabled) lan.settings.enabled = *change.enabled;
        // Saved even when nothing changed: the file then holds the token in use.
        saveLanConfig();
        enabled = lan.settings.enabled;
    }
    // A device unpaired by the new code must not keep a stream it opened before.
    if (!replacedToken.empty()) cutOffPairedWith(replacedToken);
    if (enabled)
        startLAN();
    else
        stopLAN();
}

asio::awaitable<void> serveLanControl(http::Exchange& ex) {
    if (!http::isLoopback(ex)) {
        co_await http::writePlainError(ex, bhttp::status::forbidden, "Forbidden");
        co_return;
    }
    std::optional<ControlRequest> change;
    if (ex.header().method() == bhttp::verb::post) {
        // A page elsewhere can make the browser send a POST here, but not with a
        // custom header: requiring one keeps other sites from switching access on.
        if (!asksForChange(ex)) {
            co_await http::writePlainError(ex, bhttp::status::forbidden, "Forbidden");
            co_return;
        }
        change = decodeControlRequest(co_await readBodyPrefix(ex, kControlBodyLimit));
    }
    std::string status = co_await http::offload(lanBlockingWork(), [change] {
        if (change) applyControlRequest(*change);
        return base::htmlSafeJson(lanStatus()) + "\n";
    });
    bhttp::response<bhttp::string_body> res{bhttp::status::ok, ex.header().version()};
    res.set(bhttp::field::content_type, "application/json");
    res.set(bhttp::field::cache_control, "no-store");
    res.body() = std::move(status);
    co_await http::writeAnswer(ex, std::move(res));
}

} // namespace vyn
