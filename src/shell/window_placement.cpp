#include "shell/window_placement.hpp"

#include "shell/window_settings.hpp"

#include <algorithm>

namespace vyn::shell {
namespace {

// The height of the band taken as the title bar; a frame shorter than that is all title bar.
constexpr double kTitleBarHeight = 28;

bool overlap(const Rect& a, const Rect& b) {
    const double left = std::max(a.origin.x, b.origin.x);
    const double right = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const double low = std::max(a.origin.y, b.origin.y);
    const double high = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return left < right && low < high;
}

} // namespace

Point cascadeOrigin(Point last, bool yAxisPointsUp) {
    return Point{last.x + kCascadeStep,
                 yAxisPointsUp ? last.y - kCascadeStep : last.y + kCascadeStep};
}

bool titleBarOnAnyScreen(const Rect& frame, std::span<const Rect> screens, bool yAxisPointsUp) {
    const double band = std::min(kTitleBarHeight, frame.size.height);
    const double top = yAxisPointsUp ? frame.origin.y + frame.size.height - band : frame.origin.y;
    const Rect titleBar{{frame.origin.x, top}, {frame.size.width, band}};
    return std::any_of(screens.begin(), screens.end(),
                       [&](const Rect& screen) { return overlap(titleBar, screen); });
}

} // namespace vyn::shell
