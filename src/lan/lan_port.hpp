#pragma once
#include <cstdint>

namespace vyn {

inline constexpr int kDefaultLanPort = 47901;

// The LAN port asked for by VYN_LAN_PORT's value: a decimal integer read from the
// start of the text (leading white space skipped, an optional sign, trailing text
// ignored). Null, empty or no integer: 47901. A value outside 0..65535 is kept as
// it is, so that binding it fails and the system picks the port instead.
std::int64_t lanPortFrom(const char* value);

} // namespace vyn
