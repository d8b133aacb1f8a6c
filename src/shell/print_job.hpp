#pragma once
// How a web view is printed: its whole content, fitted to the page width.
#include "shell/geometry.hpp"

#include <string>

namespace vyn::shell {

enum class Pagination { automatic, fit };

struct PageMargins {
    double top = 0, left = 0, bottom = 0, right = 0;
    friend bool operator==(const PageMargins&, const PageMargins&) = default;
};

// Settings on top of a copy of the toolkit's shared print settings: paper size, orientation,
// scaling and horizontal centring stay as those hold them, and the shared settings
// themselves are not changed.
struct PrintJob {
    Pagination horizontalPagination = Pagination::fit;
    Pagination verticalPagination = Pagination::automatic;
    bool verticallyCentered = false;
    PageMargins margins;
    bool showsPrintPanel = true;
    bool showsProgressPanel = true;
    std::string jobTitle;
    Rect viewFrame; // the printed view's frame: the web view's bounds
    friend bool operator==(const PrintJob&, const PrintJob&) = default;
};

} // namespace vyn::shell
