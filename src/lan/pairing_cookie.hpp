#pragma once
// The pairing cookie a device keeps once it has presented the pairing token.
#include "http/beast.hpp"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace vyn {

inline constexpr std::string_view kPairingCookieName = "vyn_pair";

// `moment` as an HTTP date in GMT, "Sun, 06 Nov 1994 08:49:37 GMT".
std::string httpDate(std::chrono::system_clock::time_point moment);

// The same month, day and time of day one calendar year later; 29 February
// becomes 1 March when the next year has no such day.
std::chrono::system_clock::time_point oneYearLater(std::chrono::system_clock::time_point moment);

// The Set-Cookie value: "vyn_pair=TOKEN; Path=/; Expires=DATE; HttpOnly; SameSite=Lax",
// expiring one year after `now`.
std::string pairingCookie(std::string_view token, std::chrono::system_clock::time_point now);

// The values of every cookie called `name` in the request's Cookie headers, in
// order, with surrounding double quotes removed.
std::vector<std::string> cookieValues(const bhttp::request_header<>& header, std::string_view name);

} // namespace vyn
