#include "shell/window_placement.hpp"

#include "shell/window_settings.hpp"

#include <algorithm>

namespace vyn::shell {
namespace {

// The height of the band taken as the title bar; a frame shorter than that is all title bar.
constexpr double kTitleBarHeight = 28;

// The area two rectangles share; 0 when they only touch or lie apart.
double sharedArea(const Rect& a, const Rect& b) {
    const double left = std::max(a.origin.x, b.origin.x);
    const double right = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const double low = std::max(a.origin.y, b.origin.y);
    const double high = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return left < right && low < high ? (right - left) * (high - low) : 0;
}

bool overlap(const Rect& a, const Rect& b) {
    return sharedArea(a, b) > 0;
}

// One axis of the fit: a length and a start within [areaStart, areaStart + areaLength].
void fitAxis(double& start, double& length, double minimum, double areaStart, double areaLength) {
    length = std::min(std::max(length, std::min(minimum, areaLength)), areaLength);
    start = std::clamp(start, areaStart, areaStart + areaLength - length);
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

Rect fitFrameInWorkArea(const Rect& frame, const Rect& workArea, Size minSize) {
    if (workArea.size.width <= 0 || workArea.size.height <= 0) return frame;
    Rect fitted = frame;
    fitAxis(fitted.origin.x, fitted.size.width, minSize.width, workArea.origin.x,
            workArea.size.width);
    fitAxis(fitted.origin.y, fitted.size.height, minSize.height, workArea.origin.y,
            workArea.size.height);
    return fitted;
}

Size minSizeInWorkArea(Size minSize, const Rect& workArea) {
    return Size{std::min(minSize.width, workArea.size.width),
                std::min(minSize.height, workArea.size.height)};
}

std::optional<Rect> workAreaFor(const Rect& frame, std::span<const Rect> workAreas) {
    if (workAreas.empty()) return std::nullopt;
    const Rect* best = &workAreas.front();
    double bestShared = sharedArea(frame, *best);
    for (const Rect& area : workAreas) {
        const double shared = sharedArea(frame, area);
        if (shared > bestShared) {
            best = &area;
            bestShared = shared;
        }
    }
    return *best;
}

} // namespace vyn::shell
