/*
 * Checks the bitmap class on small bitmaps whose results can be worked out by hand: sizes and
 * memory, single pixels, fills, copies, lines, ellipses, row reads and copying to a surface. Most
 * tests run a table of cases, make a fresh bitmap for each, call Init and then draw once. Drawing
 * is judged by the set of coordinates whose pixels differ from the background, so a stray pixel
 * fails a test just as a missing one does. Coordinates count from the top left, while the rows lie
 * in memory from the bottom up.
 */
#include "drawing/bm_fast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "drawing/memory_surface.h"
#include "pixel_helpers.h"

namespace {

struct InitCase {
    int width, height, bytesPerPixel;
    int expectWidth, expectHeight, expectBytes;
    bool hasMemory, hasCanvas;
};

TEST(BMFastInit, SizesMemoryAndCanvas) {
    // The width is rounded down to an even number: 625 gives 624, 7 gives 6 and 1 gives 0. A
    // negative width becomes 0. An unsupported pixel size or too large a bitmap sets the height to
    // 0 as well. A canvas exists just for the four-byte bitmaps that have memory.
    const InitCase cases[] = {
        {625, 395, 4, 624, 395, 624 * 395 * 4, true, true},
        {626, 396, 4, 626, 396, 991584, true, true},
        {7, 3, 1, 6, 3, 18, true, false},
        {7, 3, 2, 6, 3, 36, true, false},
        {8, 3, 3, 8, 3, 72, true, false},
        {0, 0, 4, 0, 0, 0, false, false},  // the start-up size
        {1, 5, 4, 0, 5, 0, false, false},
        {-4, 5, 4, 0, 5, 0, false, false},
        {4, 4, 5, 0, 0, 0, false, false},          // unsupported pixel size
        {65536, 65536, 4, 0, 0, 0, false, false},  // more than the byte count can hold
    };
    for (const InitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bytesPerPixel);
        BMFast bitmap;
        EXPECT_FALSE(bitmap.Ready);
        bitmap.Init(c.width, c.height, c.bytesPerPixel);
        // Ready tells that Init has run, not that there is memory to draw on: it is also true for
        // the sizes that end up empty.
        EXPECT_TRUE(bitmap.Ready);
        EXPECT_EQ(bitmap.Width, c.expectWidth);
        EXPECT_EQ(bitmap.Height, c.expectHeight);
        EXPECT_EQ(bitmap.ByteSize, c.expectBytes);
        EXPECT_EQ(bitmap.Bits != nullptr, c.hasMemory);
        EXPECT_EQ(bitmap.Canvas != nullptr, c.hasCanvas);
        const auto pixels = bitmap.Pixels();
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](auto b) { return b == 0; }));
    }
}

TEST(BMFastPixels, TopLeftPixelIsTheFirstOfTheLastRowInMemory) {
    BMFast bitmap;
    bitmap.Init(6, 4, 4);
    bitmap.SetPixel(0, 0, 0x80112233);
    // The bitmap has four rows of 24 bytes, so picture row 0 begins at byte 72.
    const std::size_t lastRow = std::size_t{3} * 6 * 4;
    // This is a view of the memory and not a copy: the pixel set further down is read through it
    // as well.
    const auto pixels = bitmap.Pixels();
    EXPECT_EQ(pixels[lastRow + 0], 0x11);  // blue
    EXPECT_EQ(pixels[lastRow + 1], 0x22);  // green
    EXPECT_EQ(pixels[lastRow + 2], 0x33);  // red
    EXPECT_EQ(pixels[lastRow + 3], 0x80);  // transparency
    // Exactly four bytes changed, so the write did not spill into a neighbouring pixel.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), pixels.size() - 4);

    // The bottom right pixel is the last of the first row.
    bitmap.SetPixel(5, 3, 0x00445566);
    EXPECT_EQ(pixels[5 * 4 + 0], 0x44);
    EXPECT_EQ(pixels[5 * 4 + 2], 0x66);
}

TEST(BMFastPixels, ColourRoundTripDependsOnPixelSize) {
    const std::array<std::pair<int, TColor>, 4> cases = {{
        {4, 0x8000FFFF},
        {3, 0x0000FFFF},
        {2, 0x000000FF},
        {1, 0x000000FF},
    }};
    // The same colour is written at each pixel size. Four bytes bring it back whole, three lose
    // the top byte, and with two or one it reads back as 0xFF.
    for (const auto& [bytesPerPixel, expected] : cases) {
        BMFast bitmap;
        bitmap.Init(4, 4, bytesPerPixel);
        bitmap.SetPixel(2, 1, 0x8000FFFF);
        EXPECT_EQ(bitmap.GetPixel(2, 1), expected) << bytesPerPixel << " bytes per pixel";
    }
}

TEST(BMFastPixels, OutsideReadsMinusOneAndWritesNothing) {
    BMFast bitmap;
    bitmap.Init(6, 4, 4);
    // The first four lie one step beyond an edge of the 6 x 4 bitmap. The last two are the
    // extremes of int, where computing an offset before the range check could overflow. The lowest
    // is written as a subtraction because 2147483648 alone does not fit an int.
    const std::array<std::pair<int, int>, 6> outside = {
        {{6, 0}, {0, -1}, {-1, 0}, {0, 4}, {-2147483647 - 1, 0}, {0, 2147483647}}};
    for (const auto& [x, y] : outside) {
        EXPECT_EQ(bitmap.GetPixel(x, y), 0xFFFFFFFFu) << x << "," << y;
        bitmap.SetPixel(x, y, 0x00FFFFFF);
    }
    EXPECT_TRUE(PixelsNot(bitmap, 0).empty());
}

TEST(BMFastFill, FillRectClampsBeforeTheEmptinessTest) {
    struct Case {
        int x1, y1, x2, y2;
        PixelSet expected;
    };
    // Corners are first moved into 0..5 and 0..3. A rectangle wholly to the upper left thus
    // shrinks to the pixel 0,0 and one to the lower right to 5,3, instead of vanishing. The last
    // row is still reversed after clamping and draws nothing.
    const Case cases[] = {
        {-10, -10, -5, -5, {{0, 0}}},
        {10, 10, 20, 20, {{5, 3}}},
        {4, 2, 100, 2, {{4, 2}, {5, 2}}},
        {3, 1, 2, 1, {}},  // x2 < x1 stays empty
    };
    for (const Case& c : cases) {
        BMFast bitmap;
        bitmap.Init(6, 4, 4);
        bitmap.FillRect(c.x1, c.y1, c.x2, c.y2, 0x80ABCDEF);
        EXPECT_EQ(PixelsNot(bitmap, 0), c.expected)
            << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
        for (const auto& [x, y] : c.expected) EXPECT_EQ(bitmap.GetPixel(x, y), 0x80ABCDEFu);
    }
}

TEST(BMFastFill, FillSquareKeepsTheFourthByte) {
    BMFast bitmap;
    bitmap.Init(8, 8, 4);
    // The background has 0x40 in its top byte. FillRect writes that byte, while the squares below
    // bring 0x80 and 0x00 and must leave the 0x40 in place.
    bitmap.FillRect(0, 0, 7, 7, 0x40000000);
    bitmap.FillSquare(0, 3, 3, 0x80123456);  // x -1..1 clamped to 0..1, y 2..4
    // An even size has no middle pixel, so the square reaches one further to the left and up: size
    // 2 at 6 covers 5 and 6.
    bitmap.FillSquare(6, 6, 2, 0x00654321);  // x 5..6, y 5..6
    // A size of 0 draws nothing, not even the centre.
    bitmap.FillSquare(3, 3, 0, 0x00FFFFFF);
    PixelSet expected;
    for (int y = 2; y <= 4; ++y) expected.insert({{0, y}, {1, y}});
    for (int y = 5; y <= 6; ++y) expected.insert({{5, y}, {6, y}});
    EXPECT_EQ(PixelsNot(bitmap, 0x40000000), expected);
    EXPECT_EQ(bitmap.GetPixel(1, 4), 0x40123456u);
    EXPECT_EQ(bitmap.GetPixel(5, 5), 0x40654321u);
}

TEST(BMFastCopy, CopyPixelsOnlyBetweenEqualBitmaps) {
    BMFast source;
    source.Init(6, 4, 4);
    source.FillRect(0, 0, 5, 3, 0x00112233);
    struct Case {
        int width, height, bytesPerPixel;
        bool copied;
    };
    // The source has 6 x 4 x 4 = 96 bytes. 4 x 6 x 4 is also 96 and is copied although the shape
    // differs. 8 x 4 x 3 is 96 too but is refused, so the pixel size has to match as well as the
    // byte size.
    const Case cases[] = {{6, 4, 4, true},
                          {8, 4, 4, false},
                          {4, 6, 4, true},  // same byte size
                          {8, 4, 3, false},
                          {0, 0, 4, false}};
    for (const Case& c : cases) {
        BMFast target;
        target.Init(c.width, c.height, c.bytesPerPixel);
        target.CopyPixels(source);
        const auto pixels = target.Pixels();
        const bool changed =
            std::any_of(pixels.begin(), pixels.end(), [](auto b) { return b != 0; });
        EXPECT_EQ(changed, c.copied) << c.width << "x" << c.height << "x" << c.bytesPerPixel;
    }
}

TEST(BMFastCopy, AssignFromTakesSizeAndPixels) {
    BMFast source;
    source.Init(10, 5, 4);
    source.SetPixel(9, 4, 0x80102030);
    BMFast copy;
    // The target starts smaller, with one byte a pixel and so without a canvas. The assignment has
    // to replace its memory and give it a canvas.
    copy.Init(2, 2, 1);
    copy.AssignFrom(source);
    EXPECT_EQ(copy.Width, 10);
    EXPECT_EQ(copy.Height, 5);
    EXPECT_EQ(copy.BytesPerPixel, 4);
    EXPECT_NE(copy.Canvas, nullptr);
    EXPECT_TRUE(std::equal(copy.Pixels().begin(), copy.Pixels().end(), source.Pixels().begin(),
                           source.Pixels().end()));
}

// A released or moved-from bitmap, like one of zero size, has no pixel memory: nothing it is asked
// to do may touch memory.
TEST(BMFastEmpty, ReleasedAndZeroSizeBitmapsDoNothing) {
    BMFast released;
    released.Init(6, 4, 4);
    released.Release();
    EXPECT_EQ(released.Width, 0);
    EXPECT_EQ(released.Height, 0);
    EXPECT_EQ(released.BytesPerPixel, 0);
    EXPECT_EQ(released.Bits, nullptr);
    EXPECT_EQ(released.Canvas, nullptr);
    BMFast zero;
    zero.Init(0, 0, 4);
    // This one is empty like the bitmaps under test, so the copies below run between equal byte
    // sizes of 0 and are not stopped by a size difference.
    BMFast other;
    other.Init(0, 0, 4);
    BMFast moved;
    moved.Init(6, 4, 4);
    moved.SetPixel(5, 3, 0x00123456);
    // The move takes the pixels and the canvas along. The emptied bitmap is used again on purpose
    // in the loop below, so the move has to leave it in a state where calls are still allowed.
    const BMFast taker(std::move(moved));
    EXPECT_EQ(taker.GetPixel(5, 3), 0x00123456u);
    EXPECT_NE(taker.Canvas, nullptr);
    for (BMFast* bitmap : {&released, &zero, &moved}) {
        bitmap->SetPixel(0, 0, 0xFFFFFF);
        EXPECT_EQ(bitmap->GetPixel(0, 0), 0xFFFFFFFFu);
        bitmap->FillRect(0, 0, 5, 5, 0xFFFFFF);
        bitmap->FillSquare(1, 1, 3, 0xFFFFFF);
        bitmap->DrawLine(0, 0, 5, 5, 0xFFFFFF);
        bitmap->HorzLine(0, 5, 0, 0xFFFFFF);
        bitmap->Ellipse(2, 2, 2, 2, 0xFFFFFF, true);
        bitmap->CopyPixels(other);
        other.CopyPixels(*bitmap);
        // Sixteen bytes are more than the one pixel asked for needs, so the refusal comes from the
        // empty bitmap and not from the buffer.
        std::array<std::uint8_t, 16> row{};
        EXPECT_FALSE(bitmap->ReadRow(0, 0, 1, row));
        MemorySurface surface(4, 4);
        EXPECT_FALSE(bitmap->BlitTo(surface, 0, 0));
        EXPECT_EQ(surface.ShowCount(), 0);
    }
}

TEST(BMFastLines, DrawLineLeavesOutItsEndPoint) {
    struct Case {
        int x1, y1, x2, y2;
        PixelSet expected;
    };
    // The line steps along its longer axis and rounds the other coordinate with halves to even.
    // From 0,0 to 4,2 the heights are 0, 0.5, 1 and 1.5, which give rows 0, 0, 1 and 2. Equal end
    // points therefore leave nothing to draw.
    const Case cases[] = {
        {0, 0, 3, 0, {{0, 0}, {1, 0}, {2, 0}}},
        {5, 5, 5, 5, {}},
        {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 2}}},  // 0.5 rounds to 0, 1.5 to 2
        {2, 3, 2, 0, {{2, 3}, {2, 2}, {2, 1}}},
    };
    for (const Case& c : cases) {
        BMFast bitmap;
        bitmap.Init(8, 8, 4);
        bitmap.DrawLine(c.x1, c.y1, c.x2, c.y2, 0xFFFFFF);
        EXPECT_EQ(PixelsNot(bitmap, 0), c.expected)
            << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
    }
}

TEST(BMFastLines, HorzLineSkipsWhatIsOutside) {
    BMFast bitmap;
    bitmap.Init(6, 4, 4);
    // The arguments are the two columns and then the row. Both ends are at the limits of int and
    // must be cut to 0..5, or stepping through them would take billions of steps.
    bitmap.HorzLine(-2147483647 - 1, 2147483647, 1, 0xFFFFFF);
    // Reversed ends draw nothing; they are not swapped.
    bitmap.HorzLine(3, 2, 2, 0xFFFFFF);
    bitmap.HorzLine(0, 5, 4, 0xFFFFFF);
    PixelSet expected;
    for (int x = 0; x < 6; ++x) expected.insert({x, 1});
    EXPECT_EQ(PixelsNot(bitmap, 0), expected);
}

TEST(BMFastLines, EllipseCases) {
    const int cx = 10, cy = 10;
    PixelSet circle2;
    // Adds a run of three pixels on each of the four sides at distance 2, which leaves out the
    // corners: 4 x 3 = 12 pixels, the size checked at the end.
    for (int d = -1; d <= 1; ++d)
        circle2.insert({{cx - 2, cy + d}, {cx + 2, cy + d}, {cx + d, cy - 2}, {cx + d, cy + 2}});
    struct Case {
        int rx, ry;
        bool filled;
        PixelSet expected;
    };
    // A radius of 0 in one direction gives a straight line that includes both ends, and two zero
    // radii give one pixel.
    const Case cases[] = {
        {0, 0, true, {{cx, cy}}},
        {2, 0, false, {{cx - 2, cy}, {cx - 1, cy}, {cx, cy}, {cx + 1, cy}, {cx + 2, cy}}},
        {0, 1, false, {{cx, cy - 1}, {cx, cy}, {cx, cy + 1}}},
        {1, 1, true, {{cx, cy - 1}, {cx - 1, cy}, {cx, cy}, {cx + 1, cy}, {cx, cy + 1}}},
        {2, 2, false, circle2},
    };
    for (const Case& c : cases) {
        BMFast bitmap;
        bitmap.Init(20, 20, 4);
        bitmap.Ellipse(cx, cy, c.rx, c.ry, 0xFFFFFF, c.filled);
        EXPECT_EQ(PixelsNot(bitmap, 0), c.expected) << c.rx << "," << c.ry << " " << c.filled;
    }
    EXPECT_EQ(circle2.size(), 12u);
}

TEST(BMFastRows, ReadRowCopiesOnlyRunsInsideTheRow) {
    BMFast bitmap;
    bitmap.Init(6, 4, 4);
    bitmap.SetPixel(4, 2, 0x00112233);
    bitmap.SetPixel(5, 2, 0x00445566);
    std::vector<std::uint8_t> buffer(8, 0xEE);
    // The arguments are row, column and count. Two pixels of four bytes fill the eight-byte buffer
    // exactly.
    ASSERT_TRUE(bitmap.ReadRow(2, 4, 2, buffer));
    EXPECT_EQ(buffer, (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 0, 0x44, 0x55, 0x66, 0}));

    // In order: past the right edge, left of the row, below the last row, a negative count, and
    // three pixels that need 12 bytes of the 8 there are. The 0xEE bytes show that a refused read
    // writes nothing, not even the part that would fit.
    const std::array<std::array<int, 3>, 5> refused = {
        {{2, 5, 2}, {2, -1, 1}, {4, 0, 1}, {2, 0, -1}, {2, 0, 3}}};  // last: buffer too small
    for (const auto& [y, x, count] : refused) {
        std::vector<std::uint8_t> small(8, 0xEE);
        EXPECT_FALSE(bitmap.ReadRow(y, x, count, small)) << y << "," << x << "," << count;
        EXPECT_EQ(small, std::vector<std::uint8_t>(8, 0xEE));
    }
}

TEST(BMFastBlit, PictureArrivesRightSideUpAtItsPlace) {
    BMFast bitmap;
    bitmap.Init(4, 3, 4);
    bitmap.SetPixel(0, 0, 0x000000FF);
    bitmap.SetPixel(3, 2, 0x00FF0000);
    MemorySurface surface(6, 4);
    EXPECT_TRUE(bitmap.BlitTo(surface, 0, 0));
    EXPECT_EQ(surface.Pixel(0, 0), 0x000000FFu);
    EXPECT_EQ(surface.Pixel(3, 2), 0x00FF0000u);
    // On the 6 x 4 surface three columns and two rows of the picture remain. Its top left pixel
    // lands on 3,2 and replaces the one left there by the first copy.
    EXPECT_TRUE(bitmap.BlitTo(surface, 3, 2));  // cut off at the surface's edges
    EXPECT_EQ(surface.Pixel(3, 2), 0x000000FFu);
    EXPECT_EQ(surface.ShowCount(), 2);
}

}  // namespace
