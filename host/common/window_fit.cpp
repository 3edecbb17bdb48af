#include "window_fit.h"

#include <algorithm>

namespace {

bool holds(const WindowRect &area, const WindowRect &rect)
{
    return rect.x >= area.x && rect.y >= area.y && rect.x + rect.width <= area.x + area.width
        && rect.y + rect.height <= area.y + area.height;
}

// A coordinate that keeps a length inside the span [start, start + span) where it can; the
// start where the length is longer than the span.
int placeInside(int wanted, int length, int start, int span)
{
    return std::max(start, std::min(wanted, start + span - length));
}

} // namespace

WindowRect FitWindow(const WindowRect &wanted, const WindowRect &workArea, WindowSize minimum, int frameAllowance)
{
    if (workArea.width <= 0 || workArea.height <= 0 || holds(workArea, wanted))
        return wanted;
    // The wanted origin's distance from the area's corner, where the origin is inside the area,
    // is kept as a margin on every side when the window must shrink.
    const auto margin = [](int wantedAt, int start, int span) {
        return wantedAt >= start && wantedAt < start + span ? std::min(wantedAt - start, span / 20) : 0;
    };
    const int marginX = margin(wanted.x, workArea.x, workArea.width);
    const int marginY = margin(wanted.y, workArea.y, workArea.height);
    const double roomWidth = workArea.width - 2 * marginX;
    const double roomHeight = workArea.height - 2 * marginY - frameAllowance;
    const double scale = std::min({1.0, roomWidth / wanted.width, roomHeight / wanted.height});
    WindowRect fitted;
    fitted.width = std::max(minimum.width, static_cast<int>(wanted.width * scale));
    fitted.height = std::max(minimum.height, static_cast<int>(wanted.height * scale));
    fitted.x = placeInside(wanted.x, fitted.width + marginX, workArea.x, workArea.width);
    fitted.y = placeInside(wanted.y, fitted.height + marginY + frameAllowance, workArea.y, workArea.height);
    return fitted;
}
