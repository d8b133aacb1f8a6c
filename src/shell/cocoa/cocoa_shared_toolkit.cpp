// The macOS build: the process's toolkit is the AppKit one.
#include "shell/cocoa/cocoa_toolkit.hpp"
#include "shell/shared_toolkit.hpp"

namespace vyn::shell {
Toolkit& sharedToolkit() {
    return cocoa::cocoaToolkit();
}
} // namespace vyn::shell
