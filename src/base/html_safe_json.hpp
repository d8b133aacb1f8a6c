#pragma once
#include <boost/json/value.hpp>

#include <string>

namespace vyn::base {
// Compact JSON with <, > and & written as \u003c, \u003e and \u0026, so that an
// answer can never be read as markup.
std::string htmlSafeJson(const boost::json::value& value);
} // namespace vyn::base
