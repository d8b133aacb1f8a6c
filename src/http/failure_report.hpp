#pragma once
// Where the HTTP layer tells of an exception that reached the top of a coroutine
// or of an event loop, which then carries on without it. The layer cannot write
// the journal itself (it sits below the code that keeps it), so the start-up hands
// it a sink; until then such a report goes nowhere.
#include <exception>
#include <string_view>

namespace vyn::http {

using FailureSink = void (*)(std::string_view line);

// Set at start-up, before a loop runs; may be set again (tests).
void setFailureSink(FailureSink sink);

// One line to the sink: `where`, then what the exception says.
void reportFailure(std::string_view where, const std::exception_ptr& failure);

// The completion of a coroutine started with co_spawn whose result nobody awaits.
struct ReportFailure {
    std::string_view where;
    void operator()(const std::exception_ptr& failure) const {
        if (failure) reportFailure(where, failure);
    }
};

} // namespace vyn::http
