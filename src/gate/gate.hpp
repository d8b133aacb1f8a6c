#pragma once
#include "http/exchange.hpp"

#include <string_view>

namespace vyn {
// Builds the front gate for the back-end at `backendBaseURL` ("http://127.0.0.1:PORT").
// Called once per process, before the handler is served.
http::Handler gate(std::string_view backendBaseURL);
} // namespace vyn
