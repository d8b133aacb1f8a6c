#pragma once
#include "http/exchange.hpp"

#include <string_view>

namespace vyn {
// The front gate with everything it hands on: the local password reset and phone
// access. Called once per process, before the handler is served.
http::Handler frontGate(std::string_view backendBaseURL);
} // namespace vyn
