/*
 * Checks text drawing on a bitmap's canvas and the showing of a bitmap in a widget. The canvas
 * writes into the bitmap's own memory, so the text tests draw through the one and read the result
 * back through the other. Expected areas come from the canvas's own text measurements, so the
 * tests don't depend on the metrics of a particular font. The widget test needs the application
 * object that the test program sets up before running.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "drawing/bm_fast.h"
#include "drawing/memory_surface.h"
#include "drawing/paint_box_widget.h"
#include "pixel_helpers.h"

namespace {

class CanvasText : public testing::Test {
  protected:
    void SetUp() override {
        bitmap.Init(300, 200, 4);
        ASSERT_NE(bitmap.Canvas, nullptr);
        canvas = bitmap.Canvas.get();
    }
    BMFast bitmap;
    // Borrowed from the bitmap, which owns the canvas; it must not be used after the bitmap is
    // released.
    BitmapCanvas* canvas = nullptr;
};

TEST_F(CanvasText, TextChangesTheBitmapMemoryRightSideUp) {
    canvas->SetFontSize(10);
    canvas->SetFontColor(0xFFFFFF);
    // Without a background fill, every byte that changes is ink of the letter.
    canvas->SetBrushStyle(BrushStyle::Clear);
    canvas->TextOut(100, 100, "T");
    const int w = canvas->TextWidth("T");
    const int h = canvas->TextHeight("T");
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);

    // Straight from memory: every changed byte lies in the rows that hold picture
    // rows 100 .. 100 + h - 1, i.e. near the end of memory for rows near the top.
    const auto memory = bitmap.Pixels();
    const std::size_t rowBytes = std::size_t{300} * 4;
    int changed = 0;
    for (std::size_t i = 0; i < memory.size(); ++i) {
        if (memory[i] == 0) continue;
        ++changed;
        // Turns a memory row into a picture row, as the bottom row is stored first: memory row 99
        // is picture row 100.
        const int pictureRow = 199 - static_cast<int>(i / rowBytes);
        const int column = static_cast<int>(i % rowBytes / 4);
        EXPECT_GE(pictureRow, 100);
        EXPECT_LT(pictureRow, 100 + h);
        EXPECT_GE(column, 100);
        EXPECT_LT(column, 100 + w);
        EXPECT_NE(i % 4, 3u) << "the transparency byte stays 0";
    }
    EXPECT_GT(changed, 0);

    // As shown: the bar of the T is its widest inked row and lies above the stem.
    MemorySurface screen(300, 200);
    bitmap.BlitTo(screen, 0, 0);
    std::vector<int> inkPerRow;
    for (int y = 100; y < 100 + h; ++y) {
        int ink = 0;
        for (int x = 100; x < 100 + w; ++x) ink += screen.Pixel(x, y) == 0xFFFFFF;
        // Rows without ink are left out, so the first entry is the top of the letter and the last
        // is the foot of its stem.
        if (ink > 0) inkPerRow.push_back(ink);
    }
    ASSERT_GE(inkPerRow.size(), 3u);
    EXPECT_GT(inkPerRow.front(), inkPerRow.back());
    EXPECT_EQ(inkPerRow.front(), *std::max_element(inkPerRow.begin(), inkPerRow.end()));
}

TEST_F(CanvasText, SolidBrushFillsTheCellClearBrushKeepsTheBackground) {
    bitmap.FillRect(0, 0, 299, 199, 0x00204060);
    canvas->SetFontColor(0xFFFFFF);
    canvas->SetBrushColor(0x103010);
    canvas->SetBrushStyle(BrushStyle::Solid);
    // Spaces have no ink, so what changes is the brush's fill of the text cell alone.
    canvas->TextOut(100, 100, "   ");
    const int w = canvas->TextWidth("   ");
    const int h = canvas->TextHeight("   ");
    PixelSet cell;
    for (int y = 100; y < 100 + h; ++y) {
        for (int x = 100; x < 100 + w; ++x) cell.insert({x, y});
    }
    EXPECT_EQ(PixelsNot(bitmap, 0x00204060), cell);
    EXPECT_EQ(bitmap.GetPixel(100, 100), 0x103010u);

    canvas->SetBrushStyle(BrushStyle::Clear);
    canvas->TextOut(10, 10, "   ");
    EXPECT_EQ(bitmap.GetPixel(10, 10), 0x00204060u);
}

TEST_F(CanvasText, FontSizeAndHeight) {
    // The numbers follow size x 96 / 72, negated: 8 gives 10.67, rounded to -11, and 10 gives
    // 13.33, rounded to -13. Setting a height of -20 leads back to 15.
    EXPECT_EQ(canvas->FontHeight(), -11);
    EXPECT_EQ(canvas->FontSize(), 8);
    const int smallHeight = canvas->TextHeight("Xy");
    canvas->SetFontSize(10);
    EXPECT_EQ(canvas->FontHeight(), -13);
    EXPECT_EQ(canvas->FontSize(), 10);
    EXPECT_GT(canvas->TextHeight("Xy"), smallHeight);
    canvas->SetFontHeight(-20);
    EXPECT_EQ(canvas->FontSize(), 15);
}

TEST_F(CanvasText, TextOutsideTheBitmapIsCutOff) {
    canvas->SetFontColor(0xFFFFFF);
    canvas->SetBrushStyle(BrushStyle::Solid);
    canvas->SetBrushColor(0x00FF00);
    // This cell and the next each overlap a corner, so the part inside must still be filled. The
    // two texts after them lie wholly outside.
    canvas->TextOut(290, 195, "      ");
    canvas->TextOut(-10, -5, "      ");
    canvas->TextOut(5000, 5000, "Wide text");
    canvas->TextOut(-5000, 100, "Wide text");
    EXPECT_EQ(bitmap.GetPixel(299, 199), 0x00FF00u);
    EXPECT_EQ(bitmap.GetPixel(0, 0), 0x00FF00u);
}

TEST(PaintBox, ShowsTheBitmapRightSideUpAndPlotsPixels) {
    PaintBoxWidget box;
    box.resize(40, 30);
    const TRect client = box.ClientRect();
    EXPECT_EQ(client.Right, 40);
    EXPECT_EQ(client.Bottom, 30);

    BMFast bitmap;
    bitmap.Init(20, 10, 4);
    bitmap.FillRect(0, 0, 19, 9, 0x103010);
    bitmap.SetPixel(0, 0, 0x0000FF);  // red, top left
    EXPECT_TRUE(bitmap.BlitTo(box, 5, 25));
    const QImage& picture = box.Picture();
    // The colour values keep red in the low byte while qRgb takes it first, so 0x0000FF has to
    // arrive as 255, 0, 0.
    EXPECT_EQ(picture.pixel(5, 25), qRgb(255, 0, 0));
    EXPECT_EQ(picture.pixel(6, 29), qRgb(0x10, 0x30, 0x10));
    EXPECT_EQ(picture.pixel(4, 25), qRgb(0, 0, 0));
    EXPECT_EQ(box.Pixel(5, 25), 0x0000FFu);

    box.SetPixel(1, 2, 0x80123456);
    // The top byte is dropped on the way into the widget, and a position outside reads as all
    // ones.
    EXPECT_EQ(box.Pixel(1, 2), 0x123456u);
    EXPECT_EQ(box.Pixel(40, 0), 0xFFFFFFFFu);
}

}  // namespace
