#pragma once
// How the launcher reads the small JSON objects it is given (retea.json, control
// requests): member names matched without regard to case, and a parser that
// takes any text a lenient reader takes, so one odd member never hides the rest.
#include "base/ascii_case.hpp"

#include <boost/json/parse_options.hpp>

#include <string_view>

namespace vyn {

inline boost::json::parse_options lenientJsonOptions() {
    boost::json::parse_options options;
    options.max_depth = 10000;
    options.allow_invalid_utf8 = true;
    return options;
}

} // namespace vyn
