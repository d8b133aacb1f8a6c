#pragma once
// Where a new window goes: cascaded from the last open window, or, for the first one,
// the frame saved under the autosave name as long as its title bar is still on a screen.
#include "shell/geometry.hpp"

#include <span>

namespace vyn::shell {

// The origin that puts a window kCascadeStep points right of and lower than a window whose
// frame origin is `last`. Whether the window fits on the screen is not considered.
Point cascadeOrigin(Point last, bool yAxisPointsUp);

// Whether some part of the frame's title bar, its top band, lies on one of the screens:
// a window whose title bar is on no screen cannot be grabbed and moved back.
bool titleBarOnAnyScreen(const Rect& frame, std::span<const Rect> screens, bool yAxisPointsUp);

} // namespace vyn::shell
