/*
 * Checks line drawing through DrawingState by the pixels it leaves, either in its bitmap or in a
 * canvas that records each plot. A line runs from the pen position to the point given to LineTo,
 * is clipped to ClipRect, and is blended over what the target already holds. Set-up order matters:
 * the area comes first because InitDrawing sizes the bitmaps from it, then the plot target, then
 * the colour, since choosing a target can reset the colour to white.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "drawing/drawing_state.h"
#include "pixel_helpers.h"
#include "recording_canvas.h"

namespace {

// A drawing state with a drawing area of `width` x `height` pixels, as the window
// sets it up, plotting into DrawBitmap.
class LineDrawing : public testing::Test {
  protected:
    void SetUpArea(int width, int height) {
        state.DrawCanvas = &canvas;
        SetFromRect(TRect{0, 0, width - 1, height - 1}, state.ClipRect);
        state.ScratchRect.Assign(state.ClipRect);
        state.InitDrawing();
        // InitDrawing leaves the plot target at 0, so the bitmap has to be chosen after it.
        state.SetPlotTarget(DrawingState::BitmapTarget);
    }
    void SetUp() override { SetUpArea(20, 20); }

    DrawingState state;
    RecordingCanvas canvas;
};

using Path = std::vector<TPoint>;

// Every pixel handed to the plotter, in order, for a polyline through `path` on the
// canvas target (which records each plot) with the area (0, 0)-(right, bottom).
std::vector<TPoint> Plotted(int right, int bottom, const Path& path) {
    DrawingState state;
    RecordingCanvas canvas;
    state.DrawCanvas = &canvas;
    state.ClipRect.Init(0, 0, right, bottom);
    state.SetPlotTarget(0);
    state.MoveTo(path.front().X, path.front().Y);
    for (std::size_t i = 1; i < path.size(); ++i) state.LineTo(path[i].X, path[i].Y);
    // The pen ends at the requested point even when the line was clipped or lay wholly outside the
    // area.
    EXPECT_EQ(state.PenPos, path.back());
    return canvas.plotted;
}

TEST(LineTo, PlotsEachStepOnceAndClipsToTheBorderPixel) {
    struct Case {
        const char* what;
        int right, bottom;
        Path path;
        std::vector<TPoint> expected;
    };
    // From (0,0) to (4,2) y is 0, 0.5, 1, 1.5 at the four steps, rounded to 0, 0, 1, 2. An
    // unclipped line leaves its end point to the next one, so a shared vertex is plotted once; in
    // the rows where clipping moves an end, the last visible pixel is plotted too.
    const Case cases[] = {
        {"polyline: end points left out, vertices once",
         20,
         20,
         {{10, 10}, {13, 10}, {13, 13}},
         {{10, 10}, {11, 10}, {12, 10}, {13, 10}, {13, 11}, {13, 12}}},
        {"zero length", 20, 20, {{5, 5}, {5, 5}}, {}},
        {"halves round to even", 20, 20, {{0, 0}, {4, 2}}, {{0, 0}, {1, 0}, {2, 1}, {3, 2}}},
        {"leaves the area",
         10,
         10,
         {{5, 5}, {5, 20}},
         {{5, 5}, {5, 6}, {5, 7}, {5, 8}, {5, 9}, {5, 10}}},
        {"crosses the area",
         10,
         10,
         {{-5, 5}, {15, 5}},
         {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}, {10, 5}}},
        {"enters the area: its end point is plotted",
         10,
         10,
         {{-3, 5}, {2, 5}},
         {{0, 5}, {1, 5}, {2, 5}}},
        {"beside the area", 10, 10, {{20, 20}, {30, 25}}, {}},
        {"passes outside a corner", 10, 10, {{8, -4}, {14, 2}}, {}},
        {"diagonal through the area",
         10,
         10,
         {{-3, -3}, {13, 13}},
         {{0, 0},
          {1, 1},
          {2, 2},
          {3, 3},
          {4, 4},
          {5, 5},
          {6, 6},
          {7, 7},
          {8, 8},
          {9, 9},
          {10, 10}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Plotted(c.right, c.bottom, c.path), c.expected) << c.what;
    }
}

TEST_F(LineDrawing, TransparentColourBlendsWithWhatIsThere) {
    struct Case {
        TColor background;
        std::vector<TColor> afterEachPlot;
    };
    // The top byte 0x80 is transparency, so the colour's weight is (255 - 128) / 255. Over black,
    // 0xFF gives 127 = 0x7F; the second plot adds 128 * 127 / 255 = 63.75 to that, and 190.75
    // rounds to 191 = 0xBF.
    const Case cases[] = {
        {0x000000, {0x007F7F, 0x00BFBF}},
        {0x103010, {0x089787}},
    };
    for (const Case& c : cases) {
        state.DrawBitmap->FillRect(0, 0, 19, 19, c.background);
        state.SetDrawColor(0x8000FFFF);
        for (TColor expected : c.afterEachPlot) {
            state.MoveTo(3, 4);
            state.LineTo(4, 4);
            EXPECT_EQ(state.DrawBitmap->GetPixel(3, 4), expected) << std::hex << c.background;
            EXPECT_EQ(state.Peek(3, 4), expected);
        }
    }
}

TEST(Blend, WeightsAndClamping) {
    struct Case {
        TColor from, to;
        double t;
        TColor expected;
    };
    // The third argument is the weight of `to`, whose top byte plays no part. A weight outside 0
    // to 1 isn't limited itself, only the resulting bytes are: 0x80 towards 0xFF at -1 gives 128 -
    // 127 = 1.
    const Case cases[] = {
        {0x000000, 0x8000FFFF, 127.0 / 255, 0x007F7F},
        {0x103010, 0x8000FFFF, 127.0 / 255, 0x089787},
        {0x123456, 0xFF654321, 1.0, 0x654321},
        {0x123456, 0x00654321, 0.0, 0x123456},
        {0x000000, 0xFFFFFF, 2.0, 0xFFFFFF},  // clamped at 255
        {0x808080, 0xFFFFFF, -1.0, 0x010101},
        {0xFFFFFF, 0x000000, 2.0, 0x000000},  // clamped at 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Blend(c.from, c.to, c.t), c.expected) << std::hex << c.from << " " << c.to;
    }
    EXPECT_EQ(ClampByte(-1), 0);
    EXPECT_EQ(ClampByte(256), 255);
    EXPECT_EQ(ClampByte(17), 17);
}

// The bitmap target writes pixels straight into memory; the canvas target goes
// through the generic plotter. Both must leave the same pixels.
TEST_F(LineDrawing, BitmapTargetMatchesThePlainPlotter) {
    SetUpArea(64, 48);
    BMFast reference;
    // Both drawings must start from the same pixels, because transparent lines blend with what is
    // there.
    reference.AssignFrom(*state.DrawBitmap);
    DrawingState plain;
    plain.ClipRect.Assign(state.ClipRect);
    plain.DrawCanvas = reference.Canvas.get();
    plain.SetPlotTarget(0);

    std::mt19937 random(7);
    // The area is 64 by 48, so this range can put end points inside it and beyond each of its
    // sides.
    std::uniform_int_distribution<int> coordinate(-20, 80);
    // Nothing is cleared between the colours, so a difference left by one can carry into the
    // blends of the next.
    for (TColor colour : {0x8000FFFFu, 0x0000FFFFu, 0x20FF00FFu}) {
        state.SetDrawColor(colour);
        plain.SetDrawColor(colour);
        const int x0 = coordinate(random), y0 = coordinate(random);
        state.MoveTo(x0, y0);
        plain.MoveTo(x0, y0);
        for (int i = 0; i < 300; ++i) {
            const int x = coordinate(random), y = coordinate(random);
            state.LineTo(x, y);
            plain.LineTo(x, y);
        }
    }
    // With both ends given, std::equal also fails when the lengths differ.
    EXPECT_TRUE(std::equal(reference.Pixels().begin(), reference.Pixels().end(),
                           state.DrawBitmap->Pixels().begin(), state.DrawBitmap->Pixels().end()));
}

TEST_F(LineDrawing, WidePen) {
    state.SetPenWidth(3, 1.0);
    state.SetDrawColor(0x00FFFFFF);
    state.MoveTo(5, 5);
    state.LineTo(6, 5);  // plots (5, 5) only
    // An opaque pen of width 3 makes a plus of five pixels; the transparent one below fills the
    // whole 3 by 3 square, each pixel blended once.
    EXPECT_EQ(PixelsNot(*state.DrawBitmap, 0), (PixelSet{{5, 4}, {4, 5}, {5, 5}, {6, 5}, {5, 6}}));

    state.SetDrawColor(0x8000FFFF);
    state.MoveTo(12, 12);
    state.LineTo(13, 12);
    PixelSet square;
    for (int y = 11; y <= 13; ++y) {
        for (int x = 11; x <= 13; ++x) {
            square.insert({x, y});
            EXPECT_EQ(state.DrawBitmap->GetPixel(x, y), 0x007F7Fu);
        }
    }
    PixelSet expected = square;
    expected.insert({{5, 4}, {4, 5}, {5, 5}, {6, 5}, {5, 6}});
    EXPECT_EQ(PixelsNot(*state.DrawBitmap, 0), expected);
}

TEST_F(LineDrawing, SetPenWidthForThinLines) {
    struct Case {
        int width;
        double thickness;
        int expectWidth;
        TColor expectColour;
    };
    // In these rows only width 0 turns thickness into transparency: 250 gives 0.75 * 255 = 191.25,
    // rounded to 191 = 0xBF, and the width becomes 1.
    const Case cases[] = {
        {0, 250.0, 1, 0xBF123456},  // three quarters transparent
        {0, 2.0, 0, 0x00123456},    // too thin: width stays 0
        {0, 1000.0, 0, 0x00123456}, {1, 1.0, 1, 0x00123456}, {3, 250.0, 3, 0x00123456},
    };
    for (const Case& c : cases) {
        // The first row leaves transparency in DrawColor, so each row starts again from the opaque
        // colour.
        state.SetDrawColor(0x00123456);
        state.SetPenWidth(c.width, c.thickness);
        EXPECT_EQ(state.PenWidth, c.expectWidth) << c.width << " " << c.thickness;
        EXPECT_EQ(state.DrawColor, c.expectColour) << c.width << " " << c.thickness;
        EXPECT_EQ(canvas.penWidth, c.expectWidth);
    }
}

TEST_F(LineDrawing, TargetColourAndClearing) {
    state.SetDrawColor(0x80123456);
    EXPECT_EQ(canvas.penColor, 0x123456u);
    EXPECT_EQ(canvas.brushColor, 0x123456u);
    state.SetPlotTarget(1);
    EXPECT_EQ(state.DrawColor, 0xFFFFFFu);
    EXPECT_EQ(state.PlotTarget, 1);

    // Set before selecting, because SelectDrawTarget(1) fills the bitmap with this colour.
    state.BackgroundColor = 0x103010;
    state.SelectDrawTarget(1);
    EXPECT_TRUE(PixelsNot(*state.DrawBitmap, 0x103010).empty());
    state.SetDrawColor(0x00FFFF);
    state.MoveTo(0, 0);
    state.LineTo(2, 0);
    EXPECT_EQ(state.DrawBitmap->GetPixel(1, 0), 0x00FFFFu);

    // Canvas target: pixels go to DrawCanvas, blended with what it holds.
    state.SelectDrawTarget(0);
    state.SetDrawColor(0x8000FFFF);
    state.MoveTo(3, 3);
    state.LineTo(4, 3);
    // The recording canvas reads 0 where nothing was drawn, so this is the blend over black.
    EXPECT_EQ(canvas.Pixel(3, 3), 0x007F7Fu);
    EXPECT_EQ(state.Peek(3, 3), 0x007F7Fu);
}

TEST(DrawingStateLifecycle, InitDrawingSizesTheBitmapsFromTheArea) {
    DrawingState state;
    RecordingCanvas canvas;
    state.DrawCanvas = &canvas;
    // An empty area still yields a bitmap object, but one without pixel memory, so selecting and
    // drawing have to cope with null Bits.
    state.InitDrawing();  // at start-up the area is still empty
    ASSERT_NE(state.DrawBitmap, nullptr);
    EXPECT_EQ(state.DrawBitmap->Bits, nullptr);
    state.SelectDrawTarget(1);  // nothing to clear
    state.LineTo(5, 5);

    state.DoneDrawing();
    EXPECT_EQ(state.DrawBitmap, nullptr);
    EXPECT_EQ(state.SpareBitmap, nullptr);
    EXPECT_EQ(state.SpareRect, nullptr);
    state.SelectDrawTarget(1);
    state.MoveTo(0, 0);
    state.LineTo(5, 5);  // no bitmap: nothing happens

    SetFromRect(TRect{0, 0, 624, 395}, state.ClipRect);
    state.InitDrawing();
    EXPECT_EQ(state.DrawBitmap->Width, 624);  // 625 made even
    EXPECT_EQ(state.DrawBitmap->Height, 396);
    EXPECT_EQ(state.SpareBitmap->ByteSize, state.DrawBitmap->ByteSize);
    // InitDrawing also puts the defaults in place: target 0, opaque white and an Xor pen of width
    // 1, with the mode passed on to the canvas.
    EXPECT_EQ(state.PlotTarget, 0);
    EXPECT_EQ(state.DrawColor, 0xFFFFFFu);
    EXPECT_EQ(state.PenMode, TPenMode::Xor);
    EXPECT_EQ(canvas.penMode, TPenMode::Xor);
    EXPECT_EQ(state.PenWidth, 1);
}

}  // namespace
