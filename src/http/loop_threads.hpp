#pragma once
// How many threads run an event loop, as IoThreads records it, so that the server
// pays for per-connection strands only where handlers can run at once.
#include "http/beast.hpp"

namespace vyn::http {

void recordLoopThreads(asio::execution_context& loop, unsigned threads);

// True only for a loop known to run on a single thread; a loop that IoThreads did
// not start counts as several.
bool runsOnOneThread(asio::execution_context& loop);

} // namespace vyn::http
