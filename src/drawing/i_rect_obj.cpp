/*
 * Keeps an inclusive integer rectangle and cuts line segments down to it. ClipSegment first
 * settles the cheap cases by comparing bounding boxes and testing both ends, then asks
 * EdgeCrossing, which relies on LineSide, how the segment passes the four edges. EdgeIntersection
 * turns a crossing into a border pixel that replaces the start or the end. Width and Height are
 * derived from the corners, so code that sets a corner directly must call UpdateSize before
 * reading them.
 */
#include "drawing/i_rect_obj.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

std::int32_t Sign(std::int64_t v) {
    return (v > 0) - (v < 0);
}

}  // namespace

IRectObj& IRectObj::Init(std::int32_t left, std::int32_t top, std::int32_t right,
                         std::int32_t bottom) {
    TopLeft = {left, top};
    BottomRight = {right, bottom};
    UpdateSize();
    return *this;
}

void IRectObj::UpdateSize() {
    // Formed in 64 bits: extreme corners wrap instead of overflowing.
    Width = static_cast<std::int32_t>(std::int64_t{Right()} - Left() + 1);
    Height = static_cast<std::int32_t>(std::int64_t{Bottom()} - Top() + 1);
}

// Recomputes the size instead of copying it, so a source whose corners alone were set, like
// ClipSegment's scratch, still gives a matching size.
void IRectObj::Assign(const IRectObj& source) {
    TopLeft = source.TopLeft;
    BottomRight = source.BottomRight;
    UpdateSize();
}

bool IRectObj::Overlaps(const IRectObj& other) const {
    if (Contains(other.Left(), other.Top()) || Contains(other.Right(), other.Top()) ||
        Contains(other.Right(), other.Bottom()) || Contains(other.Left(), other.Bottom())) {
        return true;
    }
    if (other.Contains(Left(), Top()) || other.Contains(Right(), Top()) ||
        other.Contains(Right(), Bottom()) || other.Contains(Left(), Bottom())) {
        return true;
    }
    // Crossing bars, where neither rectangle has a corner inside the other. Strict comparisons
    // suffice: with an equal side a corner test above has already succeeded.
    if (Left() < other.Left() && other.Right() < Right() && other.Top() < Top() &&
        Bottom() < other.Bottom()) {
        return true;
    }
    return other.Left() < Left() && Right() < other.Right() && Top() < other.Top() &&
           other.Bottom() < Bottom();
}

bool IRectObj::ClipSegment(TPoint& p1, TPoint& p2) const {
    IRectObj scratch;
    return ClipSegment(p1, p2, scratch);
}

bool IRectObj::ClipSegment(TPoint& p1, TPoint& p2, IRectObj& scratch) const {
    scratch.TopLeft = {std::min(p1.X, p2.X), std::min(p1.Y, p2.Y)};
    scratch.BottomRight = {std::max(p1.X, p2.X), std::max(p1.Y, p2.Y)};
    if (!Overlaps(scratch)) return false;
    if (ContainsPoint(p1) && ContainsPoint(p2)) return true;

    struct Edge {
        TPoint a;
        TPoint b;
        EdgeKind kind;
    };
    // Clockwise, so that the inner side of every edge is the rectangle.
    const Edge edges[4] = {
        {{Left(), Top()}, {Right(), Top()}, EdgeKind::Horizontal},
        {{Right(), Top()}, {Right(), Bottom()}, EdgeKind::Vertical},
        {{Right(), Bottom()}, {Left(), Bottom()}, EdgeKind::Horizontal},
        {{Left(), Bottom()}, {Left(), Top()}, EdgeKind::Vertical},
    };
    std::int32_t crossing[4];
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        crossing[i] = EdgeCrossing(edges[i].a, edges[i].b, edges[i].kind, p1, p2);
        any = any || crossing[i] != 0;
    }
    // The bounding box can overlap while the segment misses: with a rectangle 0..10 on both axes,
    // (-5, 3) to (3, -5) passes outside corner (0, 0).
    if (!any) return false;

    // Every cut is computed from the original p1 and p2, so rounding one end does not tilt the
    // line used for the other.
    TPoint c1 = p1;
    TPoint c2 = p2;
    for (int i = 0; i < 4; ++i) {
        // A later edge overwrites an earlier one: through a corner both give the
        // same point.
        if (crossing[i] > 0) EdgeIntersection(edges[i].a, edges[i].b, p1, p2, edges[i].kind, c1);
        if (crossing[i] < 0) EdgeIntersection(edges[i].a, edges[i].b, p1, p2, edges[i].kind, c2);
    }
    p1 = c1;
    p2 = c2;
    return true;
}

void SetFromRect(const TRect& r, IRectObj& target) {
    target.Init(r.Left, r.Top, r.Right, r.Bottom);
}

bool PointsEqual(TPoint a, TPoint b) {
    return a.X == b.X && a.Y == b.Y;
}

std::int32_t EdgeCrossing(TPoint a, TPoint b, EdgeKind kind, TPoint p1, TPoint p2) {
    // Gives 1 on the inner side, 0 on the edge's line and -1 outside; the second factor carries
    // the edge's direction.
    const auto side = [&](TPoint p) {
        if (kind == EdgeKind::Horizontal) {
            return Sign(std::int64_t{p.Y} - a.Y) * Sign(std::int64_t{b.X} - a.X);
        }
        return Sign(std::int64_t{p.X} - a.X) * Sign(std::int64_t{a.Y} - b.Y);
    };
    const std::int32_t s1 = side(p1);
    const std::int32_t s2 = side(p2);
    if (s1 == s2) return 0;
    // Edge ends on the same side mean the segment's line passes beside the edge. A corner exactly
    // on the line gives 0 and counts as crossed.
    if (LineSide(p1, p2, a) == LineSide(p1, p2, b)) return 0;
    return s1 < s2 ? 1 : -1;
}

std::int32_t LineSide(TPoint p, TPoint q, TPoint r) {
    // Twice the signed area of the triangle: (0, 0), (10, 0), (5, 3) gives 30, hence 1. Doubles
    // avoid integer overflow of the products.
    const double v = (static_cast<double>(q.Y) - r.Y) * p.X +
                     (static_cast<double>(r.Y) - p.Y) * q.X +
                     (static_cast<double>(p.Y) - q.Y) * r.X;
    if (v >= 0.5) return 1;
    if (v <= -0.5) return -1;
    return 0;
}

void EdgeIntersection(TPoint a, [[maybe_unused]] TPoint b, TPoint p, TPoint q, EdgeKind kind,
                      TPoint& out) {
    const std::int64_t dx = std::int64_t{q.X} - p.X;
    const std::int64_t dy = std::int64_t{q.Y} - p.Y;
    const std::int64_t n = std::max(std::abs(dx), std::abs(dy));
    if (n == 0) {
        out = a;
        return;
    }
    const double sx = static_cast<double>(dx) / static_cast<double>(n);
    const double sy = static_cast<double>(dy) / static_cast<double>(n);
    const auto offset = [](std::int32_t base, double delta) {
        return static_cast<std::int32_t>(base + std::llrint(delta));
    };
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    // On the major axis a step is exactly one pixel, so t counts steps as LineTo does: (0, 0) to
    // (20, 5) at X = 10 gives 2.5, rounded to the even Y 2.
    if (xMajor && kind == EdgeKind::Vertical) {
        const double t = (static_cast<double>(a.X) - p.X) / sx;
        out = {a.X, offset(p.Y, sy * t)};
    } else if (xMajor) {
        out.Y = a.Y;
        if (a.Y == q.Y) out.X = q.X;
        if (a.Y == p.Y) out.X = p.X;
        // ClipSegment calls this after a nonzero EdgeCrossing, so the ends differ in Y and dy is
        // not 0.
        if (a.Y != q.Y && a.Y != p.Y) {
            const double t = (static_cast<double>(a.Y) - p.Y) / static_cast<double>(dy);
            out.X = offset(p.X, static_cast<double>(dx) * t);
        }
    } else if (kind == EdgeKind::Vertical) {
        out.X = a.X;
        if (a.X == q.X) out.Y = q.Y;
        if (a.X == p.X) out.Y = p.Y;
        if (a.X != q.X && a.X != p.X) {
            const double t = (static_cast<double>(a.X) - p.X) / static_cast<double>(dx);
            out.Y = offset(p.Y, static_cast<double>(dy) * t);
        }
    } else {
        const double t = (static_cast<double>(a.Y) - p.Y) / sy;
        out = {offset(p.X, sx * t), a.Y};
    }
}
