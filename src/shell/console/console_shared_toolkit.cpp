// The console build: the process's toolkit is the console one.
#include "shell/console/console_toolkit.hpp"
#include "shell/shared_toolkit.hpp"

namespace vyn::shell {
Toolkit& sharedToolkit() {
    return processConsoleToolkit();
}
} // namespace vyn::shell
