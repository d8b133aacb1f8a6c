#pragma once
// The AppKit toolkit, for plain C++ callers (the bridge's toolkit choice).
#include "shell/toolkit.hpp"

namespace vyn::cocoa {
shell::Toolkit& cocoaToolkit();
} // namespace vyn::cocoa
