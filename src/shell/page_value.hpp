#pragma once
// A value that a page sends to the shell (a script message's body), in a portable form:
// each backend builds it from its own toolkit's objects, and the shell reads only its shape.
#include <boost/json/value.hpp>

namespace vyn::shell {
using PageValue = boost::json::value;
} // namespace vyn::shell
