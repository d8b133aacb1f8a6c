#include "lan/pairing_decision.hpp"

#include "base/constant_time.hpp"

#include <algorithm>

namespace vyn {

bool hasDotDotSegment(std::string_view path) {
    while (!path.empty()) {
        const auto slash = path.find('/');
        if (path.substr(0, slash) == "..") return true;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return false;
}

bool presentsToken(const PairingRequest& request, std::string_view token) {
    const auto equalsToken = [&](const std::optional<std::string>& value) {
        return value && base::equalsInConstantTime(*value, token);
    };
    return std::any_of(request.pairingCookies.begin(), request.pairingCookies.end(),
                       [&](const std::string& value) {
                           return base::equalsInConstantTime(value, token);
                       }) ||
           equalsToken(request.pair) || (request.path == "/pair" && equalsToken(request.t));
}

PairingDecision decidePairing(const PairingRequest& request, bool enabled, std::string_view token) {
    // This computer's own callers are never asked to pair, whatever the settings.
    if (request.fromLoopback) return {PairingAction::PassOn};
    if (!enabled) return {PairingAction::NotAvailable};

    const std::string_view path = request.path ? std::string_view(*request.path) : "";
    const auto equalsToken = [&](const std::optional<std::string>& value) {
        return value && base::equalsInConstantTime(*value, token);
    };
    if (request.path && path == "/pair" && equalsToken(request.t))
        return {PairingAction::PairAndRedirect, true};

    bool paired = std::any_of(
        request.pairingCookies.begin(), request.pairingCookies.end(),
        [&](const std::string& value) { return base::equalsInConstantTime(value, token); });
    bool setCookie = false;
    if (!paired && equalsToken(request.pair)) paired = setCookie = true;

    if (paired && request.path && path == "/manifest.json")
        return {PairingAction::Manifest, setCookie};
    if (request.path && path.starts_with("/__") && path != "/__ping")
        return {PairingAction::Forbidden, setCookie};
    if (paired) return {PairingAction::PassOn, setCookie};
    if (request.path && path.starts_with("/img/") && !hasDotDotSegment(path))
        return {PairingAction::PassOn};
    return {PairingAction::NotPaired};
}

} // namespace vyn
