#pragma once
#include "http/beast.hpp"

#include <string>

namespace vyn {
// keyMatches runs on the pool for blocking work, so the key derivation never holds
// up an I/O thread; the caller resumes on its own executor with the answer.
asio::awaitable<bool> keyMatchesOffThread(std::string offered);
} // namespace vyn
