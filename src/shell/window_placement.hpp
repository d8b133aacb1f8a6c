#pragma once
// Where a new window goes: cascaded from the last open window, or, for the first one,
// the frame saved under the autosave name as long as its title bar is still on a screen;
// either way the first one fits the screen it opens on.
#include "shell/geometry.hpp"

#include <optional>
#include <span>

namespace vyn::shell {

// The origin that puts a window kCascadeStep points right of and lower than a window whose
// frame origin is `last`. Whether the window fits on the screen is not considered.
Point cascadeOrigin(Point last, bool yAxisPointsUp);

// Whether some part of the frame's title bar, its top band, lies on one of the screens:
// a window whose title bar is on no screen cannot be grabbed and moved back.
bool titleBarOnAnyScreen(const Rect& frame, std::span<const Rect> screens, bool yAxisPointsUp);

// The frame fitted into a screen's work area: no larger than the area (and no smaller than
// `minSize` where the area allows), moved the least distance that puts it wholly inside.
// A frame that had to shrink to the area's size on an axis lies along the whole area there.
// Works alike whichever way y grows.
Rect fitFrameInWorkArea(const Rect& frame, const Rect& workArea, Size minSize);

// The smallest frame a window may be given on that work area: `minSize`, lowered to the
// area's size where the area is smaller.
Size minSizeInWorkArea(Size minSize, const Rect& workArea);

// The work area a frame belongs to: the one it overlaps most, else the first (the main
// screen's); none when there is no screen.
std::optional<Rect> workAreaFor(const Rect& frame, std::span<const Rect> workAreas);

} // namespace vyn::shell
