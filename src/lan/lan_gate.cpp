#include "lan/lan_gate.hpp"

#include "http/answers.hpp"
#include "http/cross_site.hpp"
#include "http/is_loopback.hpp"
#include "http/target_path.hpp"
#include "lan/lan_state.hpp"
#include "lan/pairing_cookie.hpp"
#include "lan/pairing_decision.hpp"
#include "lan/pairing_pages.hpp"

#include <boost/url/parse.hpp>

#include <chrono>
#include <memory>
#include <mutex>

namespace vyn {
namespace {

std::optional<std::string> firstQueryValue(const boost::urls::url_view& url,
                                           std::string_view name) {
    const auto params = url.params();
    const auto found = params.find(name);
    if (found == params.end()) return std::nullopt;
    return (*found).value;
}

PairingRequest describe(const http::Exchange& ex) {
    PairingRequest request;
    const auto target = ex.header().target();
    request.path = http::decodedPath(target);
    if (const auto url = boost::urls::parse_uri_reference(target)) {
        request.t = firstQueryValue(*url, "t");
        request.pair = firstQueryValue(*url, "pair");
    }
    request.pairingCookies = cookieValues(ex.header(), kPairingCookieName);
    return request;
}

struct Settings {
    bool enabled;
    std::string token;
};

Settings currentSettings() {
    // Copied together, so a request racing a change sees the old pair or the new one.
    LanState& lan = lanState();
    const std::lock_guard guard(lan.lock);
    return {lan.settings.enabled, lan.settings.token};
}

bhttp::response<bhttp::string_body> answer(const http::Exchange& ex, bhttp::status status,
                                           std::string_view contentType, std::string body) {
    bhttp::response<bhttp::string_body> res{status, ex.header().version()};
    if (!contentType.empty()) res.set(bhttp::field::content_type, contentType);
    res.body() = std::move(body);
    return res;
}

asio::awaitable<void> pairAndRedirect(http::Exchange& ex, std::string_view token) {
    const std::string location = "/?pair=" + std::string(token);
    // A HEAD answer says what a GET would carry, without the body.
    const auto method = ex.header().method();
    const bool page = method == bhttp::verb::get || method == bhttp::verb::head;
    auto res = answer(ex, bhttp::status::found, page ? "text/html; charset=utf-8" : "",
                      page ? redirectPage(location) : "");
    res.set(bhttp::field::location, location);
    co_await http::writeAnswer(ex, std::move(res));
}

struct GateParts {
    http::Handler inner;
    std::shared_ptr<http::OpenConnections> connections;
};

asio::awaitable<void> pairingGate(std::shared_ptr<const GateParts> parts, http::Exchange& ex) {
    const http::Handler* inner = &parts->inner;
    // This computer's own callers go straight on; the gate router's own checks
    // (the rebinding guard among them) still apply to them there.
    if (http::isLoopback(ex)) {
        co_await (*inner)(ex);
        co_return;
    }
    // Refused before pairing has a say: a page elsewhere must not pair, nor act for,
    // a phone whose browser it runs in.
    if (http::crossSiteRequest(ex.header(), ex.parser.upgrade())) {
        co_await http::writePlainError(ex, bhttp::status::forbidden, "Forbidden");
        co_return;
    }
    const Settings settings = currentSettings();
    const PairingRequest request = describe(ex);
    const PairingDecision decision = decidePairing(request, settings.enabled, settings.token);
    // Labelled before anything is awaited, so a new pairing code made from here on
    // finds the label when it cuts off what the old code let in.
    if (parts->connections && settings.enabled && presentsToken(request, settings.token))
        parts->connections->label(ex.stream, settings.token);
    if (decision.setCookie)
        ex.context.answerFields.emplace_back(
            bhttp::field::set_cookie,
            pairingCookie(settings.token, std::chrono::system_clock::now()));

    switch (decision.action) {
    case PairingAction::PassOn:
        co_await (*inner)(ex);
        break;
    case PairingAction::NotAvailable:
        co_await http::writePlainError(ex, bhttp::status::forbidden, "Not available");
        break;
    case PairingAction::PairAndRedirect:
        co_await pairAndRedirect(ex, settings.token);
        break;
    case PairingAction::Manifest:
        co_await http::writeAnswer(ex, answer(ex, bhttp::status::ok, "application/manifest+json",
                                              pairingManifest(settings.token)));
        break;
    case PairingAction::Forbidden:
        co_await http::writePlainError(ex, bhttp::status::forbidden, "Forbidden");
        break;
    case PairingAction::NotPaired:
        co_await http::writeAnswer(ex,
                                   answer(ex, bhttp::status::forbidden, "text/html; charset=utf-8",
                                          std::string(notPairedPage())));
        break;
    }
}

} // namespace

http::Handler lanGate(http::Handler inner, std::shared_ptr<http::OpenConnections> connections) {
    // The inner handler is shared with every request's coroutine, so a request in
    // flight keeps it alive even after the listener that made it has gone.
    auto shared =
        std::make_shared<const GateParts>(GateParts{std::move(inner), std::move(connections)});
    return [shared](http::Exchange& ex) { return pairingGate(shared, ex); };
}

} // namespace vyn
