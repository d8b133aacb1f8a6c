// The GTK build: GTK where a display is available, the console where none is, so that the
// same launcher runs on a desktop and headless.
#include "shell/console/console_toolkit.hpp"
#include "shell/gtk/display_check.hpp"
#include "shell/gtk/gtk_toolkit.hpp"
#include "shell/shared_toolkit.hpp"

namespace vyn::shell {

Toolkit& sharedToolkit() {
    static Toolkit& toolkit = []() -> Toolkit& {
        if (gtk::openDesktopDisplay()) {
            // Lives for the rest of the process: the shell object may call it to the end.
            static gtk::GtkToolkit* desktop = new gtk::GtkToolkit();
            return *desktop;
        }
        return processConsoleToolkit();
    }();
    return toolkit;
}

} // namespace vyn::shell
