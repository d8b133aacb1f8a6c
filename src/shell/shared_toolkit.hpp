#pragma once
// The toolkit of this process, made on first use. Each backend set (console, GTK, Cocoa)
// defines it; the build selects one (VYN_SHELL_BACKEND).
#include "shell/toolkit.hpp"

namespace vyn::shell {
Toolkit& sharedToolkit();
} // namespace vyn::shell
