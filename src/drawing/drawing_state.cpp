#include "drawing/drawing_state.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

void DrawingState::InitDrawing() {
    SelectDrawTarget(0);
    SetDrawColor(0xFFFFFF);
    SetPenMode(TPenMode::Xor);
    SetPenWidth(1, 1.0);
    DrawBitmap = std::make_unique<BMFast>();
    DrawBitmap->Init(ClipRect.Width, ClipRect.Height, DrawBytesPerPixel);
    SpareBitmap = std::make_unique<BMFast>();
    SpareBitmap->AssignFrom(*DrawBitmap);
    if (SpareRect == nullptr) {
        SpareRect = std::make_unique<IRectObj>();
        SpareRect->Init(0, 0, 0, 0);
    }
}

void DrawingState::DoneDrawing() {
    if (DrawBitmap != nullptr) DrawBitmap->Release();
    if (SpareBitmap != nullptr) SpareBitmap->Release();
    DrawBitmap.reset();
    SpareBitmap.reset();
    SpareRect.reset();
}

void DrawingState::SetDrawColor(TColor colour) {
    DrawColor = colour;
    if (DrawCanvas != nullptr) {
        DrawCanvas->SetPenColor(colour & 0xFFFFFF);
        DrawCanvas->SetBrushColor(colour & 0xFFFFFF);
    }
}

void DrawingState::SetPenWidth(std::int32_t width, double thickness) {
    if (width == 0) {
        const double f = thickness * 0.001;
        if (0.003 < f && f < 1) {
            // Thinner than a pixel: one pixel wide, as transparent as it is thin.
            const auto transparency = static_cast<TColor>(std::lrint((1 - f) * 255));
            SetDrawColor((transparency << 24) | DrawColor);
            width = 1;
        }
    }
    PenWidth = width;
    if (DrawCanvas != nullptr) DrawCanvas->SetPenWidth(width & 0x7FFFFFFF);
}

void DrawingState::SetPenMode(TPenMode mode) {
    PenMode = mode;
    if (DrawCanvas != nullptr) DrawCanvas->SetPenMode(mode);
}

void DrawingState::SetPlotTarget(std::int32_t target) {
    SetDrawColor(0xFFFFFF);
    if (target == BitmapTarget) {
        plot_ = &DrawingState::BitmapPlot;
        peek_ = &DrawingState::BitmapPeek;
    } else {
        plot_ = &DrawingState::CanvasPlot;
        peek_ = &DrawingState::CanvasPeek;
    }
    PlotTarget = target;
}

void DrawingState::SelectDrawTarget(std::int32_t target) {
    SetPlotTarget(target);
    if (target == BitmapTarget && DrawBitmap != nullptr && DrawBitmap->Width > 0 &&
        DrawBitmap->Height > 0) {
        DrawBitmap->FillRect(0, 0, DrawBitmap->Width - 1, DrawBitmap->Height - 1, BackgroundColor);
    }
}

void DrawingState::MoveTo(std::int32_t x, std::int32_t y) {
    PenPos = {x, y};
}

void DrawingState::LineTo(std::int32_t x, std::int32_t y) {
    const TPoint p1 = PenPos;
    const TPoint p2 = {x, y};
    PenPos = p2;
    // Whole segments beside the drawing area cost four comparisons.
    if ((p1.X < ClipRect.Left() && p2.X < ClipRect.Left()) ||
        (p1.Y < ClipRect.Top() && p2.Y < ClipRect.Top()) ||
        (p1.X > ClipRect.Right() && p2.X > ClipRect.Right()) ||
        (p1.Y > ClipRect.Bottom() && p2.Y > ClipRect.Bottom())) {
        return;
    }
    const std::int64_t dx = std::int64_t{p2.X} - p1.X;
    const std::int64_t dy = std::int64_t{p2.Y} - p1.Y;
    const std::int64_t n = std::max(std::abs(dx), std::abs(dy));
    if (n < 1) return;
    std::int64_t first = 0;
    std::int64_t last = n - 1;
    if (!ClipRect.ContainsPoint(p1) || !ClipRect.ContainsPoint(p2)) {
        TPoint c1 = p1;
        TPoint c2 = p2;
        ClipRect.ClipSegment(c1, c2, ScratchRect);
        if (PointsEqual(c1, p1) && PointsEqual(c2, p2)) return;
        // Steps counted along the major axis (y on ties); both clipped points are
        // plotted, so a line leaving the area reaches its border pixel.
        if (std::abs(dx) > std::abs(dy)) {
            first = std::abs(std::int64_t{c1.X} - p1.X);
            last = std::abs(std::int64_t{c2.X} - p1.X);
        } else {
            first = std::abs(std::int64_t{c1.Y} - p1.Y);
            last = std::abs(std::int64_t{c2.Y} - p1.Y);
        }
    }
    if (last < first) return;
    PlotSteps(p1.X, p1.Y, dx, dy, n, first, last);
}

namespace {

// Round half to even of i * step for the step counts of one segment (|value| below
// 2^51): adding and removing 1.5 * 2^52 leaves the value rounded by the FPU in the
// default rounding mode, the same as std::llrint, without a library call.
inline std::int64_t RoundStep(std::int64_t i, double step) {
    constexpr double shifter = 6755399441055744.0;
    return static_cast<std::int64_t>((static_cast<double>(i) * step + shifter) - shifter);
}

struct DirectTarget {
    std::uint8_t* bits;
    std::int64_t width;
    std::int64_t height;

    bool Inside(std::int64_t x, std::int64_t y) const {
        return x >= 0 && x < width && y >= 0 && y < height;
    }
    std::uint8_t* At(std::int64_t x, std::int64_t y) const {
        return bits + ((height - 1 - y) * width + x) * 4;
    }
};

// A segment of n steps from (x1, y1) by (dx, dy). Along its major axis (x when
// |dx| = n) each step is exactly +-1, so only the other axis needs rounding.
struct Steps {
    Steps(std::int64_t x1, std::int64_t y1, std::int64_t dx, std::int64_t dy, std::int64_t n)
        : xMajor((dx < 0 ? -dx : dx) == n),
          majorStart(xMajor ? x1 : y1),
          majorStep((xMajor ? dx : dy) < 0 ? -1 : 1),
          minorStart(xMajor ? y1 : x1),
          minorSlope(static_cast<double>(xMajor ? dy : dx) / static_cast<double>(n)) {}

    std::int64_t X(std::int64_t i) const { return xMajor ? Along(i) : Across(i); }
    std::int64_t Y(std::int64_t i) const { return xMajor ? Across(i) : Along(i); }
    std::int64_t Along(std::int64_t i) const { return majorStart + i * majorStep; }
    std::int64_t Across(std::int64_t i) const { return minorStart + RoundStep(i, minorSlope); }

    bool xMajor;
    std::int64_t majorStart;
    std::int64_t majorStep;
    std::int64_t minorStart;
    double minorSlope;
};

// The bitmap plotter for one-pixel pens, over the steps first..last of a segment:
// opaque colours are stored, transparent ones go through the blend tables. Checked
// is false when both ends lie inside the bitmap, and so every step between them.
template <bool Checked, bool Blended>
void PlotDirect(const DirectTarget& target, const Steps& steps, std::int64_t first,
                std::int64_t last, TColor colour,
                const std::array<std::array<std::uint8_t, 256>, 3>& tables) {
    // Whole pixels are read and written as one little-endian word: blue, green, red,
    // transparency 0.
    const std::uint32_t opaque =
        ((colour >> 16) & 0xFFu) | (colour & 0xFF00u) | ((colour & 0xFFu) << 16);
    const std::uint8_t* const redOf = tables[0].data();
    const std::uint8_t* const greenOf = tables[1].data();
    const std::uint8_t* const blueOf = tables[2].data();
    const Steps s = steps;
    // Runs of a trace mostly cross the same background: the last blend is kept and
    // reused while the pixel underneath is the same.
    std::uint32_t lastOld = 0;
    std::uint32_t lastNew = std::uint32_t{blueOf[0]} | (std::uint32_t{greenOf[0]} << 8) |
                            (std::uint32_t{redOf[0]} << 16);
    for (std::int64_t i = first; i <= last; ++i) {
        const std::int64_t x = s.X(i);
        const std::int64_t y = s.Y(i);
        if (Checked && !target.Inside(x, y)) continue;
        std::uint8_t* p = target.At(x, y);
        std::uint32_t pixel = opaque;
        if constexpr (Blended) {
            std::uint32_t old;
            std::memcpy(&old, p, 4);
            if (old != lastOld) {
                lastOld = old;
                lastNew = std::uint32_t{blueOf[old & 0xFF]} |
                          (std::uint32_t{greenOf[(old >> 8) & 0xFF]} << 8) |
                          (std::uint32_t{redOf[(old >> 16) & 0xFF]} << 16);
            }
            pixel = lastNew;
        }
        std::memcpy(p, &pixel, 4);
    }
}

}  // namespace

void DrawingState::PlotSteps(std::int64_t x1, std::int64_t y1, std::int64_t dx, std::int64_t dy,
                             std::int64_t n, std::int64_t first, std::int64_t last) {
    const TColor colour = DrawColor;
    BMFast* bitmap = DrawBitmap.get();
    const bool direct = plot_ == &DrawingState::BitmapPlot && PenWidth == 1 && bitmap != nullptr &&
                        bitmap->Bits != nullptr && bitmap->BytesPerPixel == 4;
    if (!direct) {
        const double sx = static_cast<double>(dx) / static_cast<double>(n);
        const double sy = static_cast<double>(dy) / static_cast<double>(n);
        for (std::int64_t i = first; i <= last; ++i) {
            const double di = static_cast<double>(i);
            Plot(static_cast<std::int32_t>(x1 + std::llrint(di * sx)),
                 static_cast<std::int32_t>(y1 + std::llrint(di * sy)), colour);
        }
        return;
    }
    // The bitmap plotter inlined: this is the pixel loop of every trace.
    const DirectTarget target{bitmap->Bits, bitmap->Width, bitmap->Height};
    const Steps steps(x1, y1, dx, dy, n);
    const bool checked = !target.Inside(steps.X(first), steps.Y(first)) ||
                         !target.Inside(steps.X(last), steps.Y(last));
    const bool blended = (colour >> 24) != 0;
    if (blended && (!tableValid_ || tableColour_ != colour)) BuildBlendTables(colour);
    if (checked && blended) {
        PlotDirect<true, true>(target, steps, first, last, colour, blendTable_);
    } else if (checked) {
        PlotDirect<true, false>(target, steps, first, last, colour, blendTable_);
    } else if (blended) {
        PlotDirect<false, true>(target, steps, first, last, colour, blendTable_);
    } else {
        PlotDirect<false, false>(target, steps, first, last, colour, blendTable_);
    }
}

void DrawingState::BuildBlendTables(TColor colour) {
    const double weight = OpacityOf(colour >> 24);
    for (int channel = 0; channel < 3; ++channel) {
        const auto to = static_cast<std::int32_t>((colour >> (8 * channel)) & 0xFF);
        for (std::int32_t from = 0; from < 256; ++from) {
            blendTable_[channel][from] = static_cast<std::uint8_t>(BlendChannel(from, to, weight));
        }
    }
    tableColour_ = colour;
    tableValid_ = true;
}

TColor DrawingState::BlendOver(TColor background, TColor colour) {
    if (!tableValid_ || tableColour_ != colour) BuildBlendTables(colour);
    return (TColor{blendTable_[2][(background >> 16) & 0xFF]} << 16) |
           (TColor{blendTable_[1][(background >> 8) & 0xFF]} << 8) |
           TColor{blendTable_[0][background & 0xFF]};
}

void DrawingState::BitmapPlot(std::int32_t x, std::int32_t y, TColor colour) {
    if (DrawBitmap == nullptr || !DrawBitmap->Inside(x, y)) return;
    if ((colour >> 24) != 0) {
        colour = BlendOver(DrawBitmap->GetPixel(x, y), colour);
        if (PenWidth != 1) {
            DrawBitmap->FillSquare(x, y, PenWidth, colour);
            return;
        }
    } else if (PenWidth != 1) {
        // An opaque wide pen puts a round dot on every point.
        DrawBitmap->Ellipse(x, y, PenWidth / 2, PenWidth / 2, colour, true);
        return;
    }
    DrawBitmap->SetPixel(x, y, colour & 0xFFFFFF);
}

void DrawingState::CanvasPlot(std::int32_t x, std::int32_t y, TColor colour) {
    if (DrawCanvas == nullptr) return;
    const TColor t = colour >> 24;
    if (t != 0) colour = Blend(DrawCanvas->Pixel(x, y), colour, OpacityOf(t)) & 0xFFFFFF;
    DrawCanvas->SetPixel(x, y, colour);
}

TColor DrawingState::BitmapPeek(std::int32_t x, std::int32_t y) {
    if (DrawBitmap == nullptr) return BMFast::PixelOutside;
    return DrawBitmap->GetPixel(x, y);
}

TColor DrawingState::CanvasPeek(std::int32_t x, std::int32_t y) {
    if (DrawCanvas == nullptr) return BMFast::PixelOutside & 0xFFFFFF;
    return DrawCanvas->Pixel(x, y) & 0xFFFFFF;
}
