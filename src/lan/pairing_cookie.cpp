#include "lan/pairing_cookie.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

namespace vyn {

using namespace std::chrono;

std::string httpDate(system_clock::time_point moment) {
    static constexpr std::array<const char*, 7> weekdays{"Sun", "Mon", "Tue", "Wed",
                                                         "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto day = floor<days>(moment);
    const year_month_day date{day};
    const hh_mm_ss time{floor<seconds>(moment - day)};
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02u %s %04d %02d:%02d:%02d GMT",
                  weekdays[weekday{day}.c_encoding()], static_cast<unsigned>(date.day()),
                  months[static_cast<unsigned>(date.month()) - 1], static_cast<int>(date.year()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

system_clock::time_point oneYearLater(system_clock::time_point moment) {
    const auto day = floor<days>(moment);
    const year_month_day next = year_month_day{day} + years{1};
    // A date past the end of its month counts on into the next month, so
    // 29 February of a leap year is followed a year later by 1 March.
    return sys_days{next} + (moment - day);
}

std::string pairingCookie(std::string_view token, system_clock::time_point now) {
    std::string value(kPairingCookieName);
    value += '=';
    value += token;
    value += "; Path=/; Expires=";
    value += httpDate(oneYearLater(now));
    value += "; HttpOnly; SameSite=Lax";
    return value;
}

std::vector<std::string> cookieValues(const bhttp::request_header<>& header,
                                      std::string_view name) {
    constexpr std::string_view space = " \t";
    std::vector<std::string> values;
    const auto [first, last] = header.equal_range(bhttp::field::cookie);
    for (auto field = first; field != last; ++field) {
        std::string_view rest = field->value();
        while (!rest.empty()) {
            const auto end = rest.find(';');
            std::string_view pair = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
            pair.remove_prefix(std::min(pair.size(), pair.find_first_not_of(space)));
            pair.remove_suffix(pair.size() -
                               std::min(pair.size(), pair.find_last_not_of(space) + 1));
            const auto equals = pair.find('=');
            if (equals == std::string_view::npos || pair.substr(0, equals) != name) continue;
            std::string_view value = pair.substr(equals + 1);
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            values.emplace_back(value);
        }
    }
    return values;
}

} // namespace vyn
