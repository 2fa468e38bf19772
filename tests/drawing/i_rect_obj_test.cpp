/*
 * Checks the integer rectangle, whose right and bottom edges belong to it, and the free functions
 * that tell line sides and edge crossings. Overlap and clipping are table-driven and use the same
 * (0,0)-(10,10) square, 11 pixels a side, where coordinate 10 is still inside and 11 is out.
 */
#include "drawing/i_rect_obj.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(IRectObj, SetFromRectTakesInclusiveCorners) {
    IRectObj rect;
    // Both corners belong to the rectangle, so columns 0 to 625 make 625 - 0 + 1 = 626.
    SetFromRect(TRect{0, 0, 625, 395}, rect);
    EXPECT_EQ(rect.Width, 626);
    EXPECT_EQ(rect.Height, 396);
    EXPECT_FALSE(rect.Contains(626, 0));
    EXPECT_TRUE(rect.Contains(625, 395));
    EXPECT_TRUE(rect.Contains(0, 0));
    EXPECT_FALSE(rect.ContainsPoint({0, -1}));

    IRectObj copy;
    copy.Assign(rect);
    EXPECT_EQ(copy.BottomRight, (TPoint{625, 395}));
    EXPECT_EQ(copy.Width, 626);
    // Corners are not reordered.
    EXPECT_EQ(IRectObj().Init(5, 5, 3, 9).Width, -1);
}

TEST(IRectObj, OverlapsIncludesTouching) {
    IRectObj rect;
    rect.Init(0, 0, 10, 10);
    struct Case {
        int left, top, right, bottom;
        bool overlaps;
    };
    const Case cases[] = {
        {2, 2, 4, 4, true},      // inside
        {-5, -5, 15, 15, true},  // around
        {10, 10, 20, 20, true},  // shares the corner pixel
        {-5, 3, 0, 6, true},     // shares a column
        {3, -5, 6, 20, true},    // crosses vertically, no corner inside
        {-5, 3, 20, 6, true},    // crosses horizontally
        {11, 0, 20, 10, false},  // right beside
        {0, -5, 10, -1, false},  // right above
        {12, -3, 20, 4, false},
    };
    for (const Case& c : cases) {
        IRectObj other;
        other.Init(c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(rect.Overlaps(other), c.overlaps)
            << c.left << "," << c.top << "-" << c.right << "," << c.bottom;
        // Overlap has to be symmetric. In the two crossing rows neither rectangle has a corner
        // inside the other, so a corner test alone would miss them both ways.
        EXPECT_EQ(other.Overlaps(rect), c.overlaps) << "reversed";
    }
}

TEST(IRectObj, ClipSegmentCases) {
    IRectObj rect;
    rect.Init(0, 0, 10, 10);
    struct Case {
        TPoint p1, p2;
        bool visible;
        TPoint c1, c2;
    };
    // For (3,-5)-(7,15) x grows by 4 over 20 rows: at y 0 it is 3 + 5 * 4 / 20 = 4, at y 10 it is
    // 6. The segment (8,-4)-(14,2) reaches y 0 only at x 12, so it misses although its bounding
    // box overlaps the square.
    const Case cases[] = {
        {{2, 2}, {8, 5}, true, {2, 2}, {8, 5}},
        {{-5, 5}, {5, 5}, true, {0, 5}, {5, 5}},
        {{5, 5}, {5, 20}, true, {5, 5}, {5, 10}},
        {{-5, 5}, {15, 5}, true, {0, 5}, {10, 5}},
        {{-5, 0}, {15, 0}, true, {0, 0}, {10, 0}},  // on the top edge's line
        {{12, -3}, {20, 4}, false, {12, -3}, {20, 4}},
        {{8, -4}, {14, 2}, false, {8, -4}, {14, 2}},  // passes outside the corner
        {{-3, -3}, {13, 13}, true, {0, 0}, {10, 10}},
        {{13, 13}, {-3, -3}, true, {10, 10}, {0, 0}},
        {{3, -5}, {7, 15}, true, {4, 0}, {6, 10}},
        {{-2, 4}, {4, -2}, true, {0, 2}, {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "(" << c.p1.X << "," << c.p1.Y << ")-(" << c.p2.X << "," << c.p2.Y << ")");
        // ClipSegment moves its end points in place, so it gets copies; an invisible segment has
        // to come back unchanged.
        TPoint p1 = c.p1;
        TPoint p2 = c.p2;
        IRectObj scratch;
        EXPECT_EQ(rect.ClipSegment(p1, p2, scratch), c.visible);
        EXPECT_EQ(p1, c.c1);
        EXPECT_EQ(p2, c.c2);
        // The scratch rectangle holds the segment's bounding box.
        EXPECT_EQ(scratch.TopLeft, (TPoint{std::min(c.p1.X, c.p2.X), std::min(c.p1.Y, c.p2.Y)}));
        EXPECT_EQ(scratch.BottomRight,
                  (TPoint{std::max(c.p1.X, c.p2.X), std::max(c.p1.Y, c.p2.Y)}));
    }
}

TEST(IRectObj, LineSideAndEdgeCrossing) {
    EXPECT_EQ(LineSide({0, 0}, {10, 0}, {5, 5}), 1);
    EXPECT_EQ(LineSide({0, 0}, {10, 0}, {5, -5}), -1);
    // (20,0) lies past the segment's end yet counts as on the line: the side is that of the
    // endless line.
    EXPECT_EQ(LineSide({0, 0}, {10, 0}, {20, 0}), 0);
    // Top edge of (0,0)-(10,10), running to the right: inside is below it.
    EXPECT_EQ(EdgeCrossing({0, 0}, {10, 0}, EdgeKind::Horizontal, {5, -5}, {5, 5}), 1);
    EXPECT_EQ(EdgeCrossing({0, 0}, {10, 0}, EdgeKind::Horizontal, {5, 5}, {5, -5}), -1);
    // The step crosses y 0 at x 15, beyond the edge's span of 0 to 10, so it doesn't count.
    EXPECT_EQ(EdgeCrossing({0, 0}, {10, 0}, EdgeKind::Horizontal, {15, -5}, {15, 5}), 0);
}

}  // namespace
