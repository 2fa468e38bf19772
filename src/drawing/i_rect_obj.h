// IRectObj: integer rectangle whose corners both belong to it, with the tests and the
// segment clipper of the drawing library.
#pragma once

#include <cstdint>

#include "drawing/drawing_types.h"

class IRectObj {
  public:
    // Sets the corners (not reordered) and the size.
    IRectObj& Init(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    // Width := Right - Left + 1, Height := Bottom - Top + 1.
    void UpdateSize();
    void Assign(const IRectObj& source);

    bool Contains(std::int32_t x, std::int32_t y) const {
        return Left() <= x && x <= Right() && Top() <= y && y <= Bottom();
    }
    bool ContainsPoint(TPoint p) const { return Contains(p.X, p.Y); }
    // True when the two rectangles share at least one pixel (touching counts).
    bool Overlaps(const IRectObj& other) const;
    // Clips the segment p1-p2 to this rectangle: moves end points that lie outside
    // onto the border. False, with both points unchanged, when no part is inside.
    // scratch receives the segment's bounding box (corners only).
    bool ClipSegment(TPoint& p1, TPoint& p2, IRectObj& scratch) const;
    bool ClipSegment(TPoint& p1, TPoint& p2) const;

    std::int32_t Left() const { return TopLeft.X; }
    std::int32_t Top() const { return TopLeft.Y; }
    std::int32_t Right() const { return BottomRight.X; }
    std::int32_t Bottom() const { return BottomRight.Y; }

    TPoint TopLeft;
    TPoint BottomRight;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

// The target takes r's corners as inclusive corners: a client rectangle
// (0, 0, 625, 395) gives 626 x 396 pixels.
void SetFromRect(const TRect& r, IRectObj& target);

bool PointsEqual(TPoint a, TPoint b);

// Kind of a rectangle edge.
enum class EdgeKind { Horizontal, Vertical };

// +1 when the segment p1-p2 enters the rectangle across the edge A->B, -1 when it
// leaves across it, 0 when it does not cross it. The edges run clockwise, so their
// inner side is the rectangle.
std::int32_t EdgeCrossing(TPoint a, TPoint b, EdgeKind kind, TPoint p1, TPoint p2);
// Side of r relative to the line p->q: +1, -1, or 0 on the line.
std::int32_t LineSide(TPoint p, TPoint q, TPoint r);
// Where the segment p-q meets the line of the edge through a.
void EdgeIntersection(TPoint a, TPoint b, TPoint p, TPoint q, EdgeKind kind, TPoint& out);
