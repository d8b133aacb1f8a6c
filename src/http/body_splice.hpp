#pragma once
// Moving a body of known length from one socket to another inside the kernel,
// where the system offers that (Linux: splice through a pipe), so a large download
// costs the proxy no copies through its own memory. Elsewhere the caller copies.
#include "http/beast.hpp"

#include <cstdint>

namespace vyn::http {

enum class SpliceResult { done, unsupported, fromFailed, toFailed };

// Sends the next `length` bytes of `from` to `to`, each piece as soon as it has
// arrived. `unsupported` means nothing was moved and the caller must copy.
asio::awaitable<SpliceResult> spliceBody(tcp::socket& from, tcp::socket& to, std::uint64_t length);

} // namespace vyn::http
