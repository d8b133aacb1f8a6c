#pragma once
#include "http/beast.hpp"

#include <cstdint>
#include <optional>

namespace vyn {
// A listener on 127.0.0.1 at `port`, or else at a port the system picks. A port
// outside 0..65535 (negative included) can't be bound and is never wrapped into
// range, so it too ends on a system-picked port. nullopt when both binds fail.
std::optional<tcp::acceptor> bindPublicListener(asio::io_context& io, std::int64_t port);
} // namespace vyn
