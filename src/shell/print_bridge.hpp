#pragma once
// Which script messages print, and with which settings.
#include "shell/page_value.hpp"
#include "shell/print_job.hpp"

#include <optional>
#include <string_view>

namespace vyn::shell {

// The print job for a message body: only a dictionary whose "type" is exactly the string
// "print" prints; anything else is none. The job title is the body's "title" when that is
// a string, even an empty one, else the application title. The view frame is left for
// the caller, who has the web view.
std::optional<PrintJob> printJobFor(const PageValue& body, std::string_view appTitle);

} // namespace vyn::shell
