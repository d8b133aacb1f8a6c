#pragma once
// How the launcher reads the small JSON objects it is given (retea.json, control
// requests): member names matched without regard to case, and a parser that
// takes any text a lenient reader takes, so one odd member never hides the rest.
#include <boost/json/parse_options.hpp>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace vyn {

inline bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

inline boost::json::parse_options lenientJsonOptions() {
    boost::json::parse_options options;
    options.max_depth = 10000;
    options.allow_invalid_utf8 = true;
    return options;
}

} // namespace vyn
