#pragma once
// What the pairing gate does with one request from the LAN listener.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vyn {

struct PairingRequest {
    bool fromLoopback = false;
    std::optional<std::string> path;         // decoded; nullopt when the target is not a URL
    std::optional<std::string> t;            // first "t" query value, decoded
    std::optional<std::string> pair;         // first "pair" query value, decoded
    std::vector<std::string> pairingCookies; // every vyn_pair cookie value
};

enum class PairingAction {
    PassOn,          // hand the request to the gate router
    NotAvailable,    // 403 "Not available": phone access is off
    PairAndRedirect, // set the cookie, 302 to "/?pair=TOKEN"
    Manifest,        // 200, the web-app manifest
    Forbidden,       // 403 "Forbidden": a launcher route
    NotPaired,       // 403, the not-paired page
};

struct PairingDecision {
    PairingAction action;
    bool setCookie = false; // the answer, whoever writes it, carries the pairing cookie

    bool operator==(const PairingDecision&) const = default;
};

PairingDecision decidePairing(const PairingRequest& request, bool enabled, std::string_view token);

// Whether the request presents the pairing token (cookie, "pair", or "t" on /pair),
// and so is let through on the strength of it.
bool presentsToken(const PairingRequest& request, std::string_view token);

// Whether the decoded path has a segment that is exactly "..".
bool hasDotDotSegment(std::string_view path);

} // namespace vyn
