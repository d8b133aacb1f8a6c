#pragma once
// Printing a web view through WebKit's print operation, with GTK's print dialog on the
// web view's window.
#include "shell/print_job.hpp"

namespace vyn::shell::gtk {

class GtkShellWebView;

// Returns at once; the dialog opens once the caller (a page's script message) has returned.
void printWebView(GtkShellWebView& webView, const PrintJob& job);

} // namespace vyn::shell::gtk
