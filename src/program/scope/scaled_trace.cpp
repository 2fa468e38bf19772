#include "program/scope/scaled_trace.h"

#include <algorithm>
#include <cmath>

#include "drawing/drawing_state.h"

namespace {

struct Point {
    double X;
    double Y;
};

std::int32_t Pixel(double value) {
    return static_cast<std::int32_t>(std::lrint(value));
}

// Cuts the line a-b to the rows [top, bottom]; false when none of it lies there.
bool CutToRows(Point& a, Point& b, double top, double bottom) {
    if ((a.Y < top && b.Y < top) || (a.Y > bottom && b.Y > bottom)) return false;
    const Point from = a;
    const Point to = b;
    const auto at = [&](double row) {
        const double t = (row - from.Y) / (to.Y - from.Y);
        return Point{from.X + t * (to.X - from.X), row};
    };
    if (from.Y < top) a = at(top);
    if (from.Y > bottom) a = at(bottom);
    if (to.Y < top) b = at(top);
    if (to.Y > bottom) b = at(bottom);
    return true;
}

}  // namespace

void DrawScaledTrace(DrawingState& drawing, std::span<const std::int16_t> samples,
                     const TracePlacement& placement) {
    const double top = placement.Top - 1.0;
    const double bottom = placement.Bottom + 1.0;
    // Each point is rounded as the unscaled trace rounds it, so the lines meet
    // exactly; only a cut end lies between pixels.
    const auto pointOf = [&](std::size_t i) {
        return Point{std::nearbyint(placement.Left + static_cast<double>(i) * placement.XStep),
                     std::nearbyint(placement.CentreY - samples[i] * placement.YScale)};
    };
    for (std::size_t i = 1; i < samples.size(); ++i) {
        Point a = pointOf(i - 1);
        Point b = pointOf(i);
        if (!CutToRows(a, b, top, bottom)) continue;
        drawing.MoveTo(Pixel(a.X), Pixel(a.Y));
        drawing.LineTo(Pixel(b.X), Pixel(b.Y));
    }
}
