/*
 * Builds the scope view's picture in DrawBitmap, either as channel 2 against channel 1 or as the
 * time display. ComposeScopeFrame makes that choice, and the XY path takes one XySquare from
 * XyPlotSquare and hands it to the grid, figure and readout steps so that they line up. The grid
 * is drawn only when GridDirty is set or the previous frame was not XY, and is otherwise copied
 * back from GridBitmap. Because both displays use GridDirty, XyLastDrawn records which one drew
 * last, and a switch either way forces a new grid and drops the kept figures.
 */
#include "program/scope/channel_colors.h"
#include "program/scope/xy_plot.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "program/scope/input_calibration.h"
#include "program/scope/lost_sound.h"
#include "program/scope/trace.h"
#include "program/scope/volt_scale.h"
#include "program/scope/xy_persistence.h"
#include "program/scope/xy_readout.h"
#include "program/shell/program.h"
#include "support/fixed_text.h"

namespace {

constexpr TColor TickColor = 0xFFD080;
constexpr TColor MinorLineColor = 0x604020;
constexpr TColor MajorLineColor = 0x807050;
constexpr TColor White = 0xFFFFFF;
constexpr std::int32_t DefaultFrameMilliseconds = 40;

// The grid of the square: ten divisions each side of both axes, every fifth a
// major line, the axes themselves in the tick colour, volt labels of channel 1
// below the square and of channel 2 left of it.
void DrawXyGrid(Program& program, const XySquare& square) {
    DrawingState& drawing = program.Drawing;
    BMFast& bitmap = *drawing.DrawBitmap;
    bitmap.FillRect(0, 0, bitmap.Width - 1, bitmap.Height - 1, program.BackColor);
    drawing.SetPenWidth(1, 1.0);
    // Step is rounded down, so the grid can end a few pixels inside the square: a Side of 410
    // gives Step 20 and a reach of 200, not 205.
    const std::int32_t reach = 10 * square.Step;
    for (std::int32_t i = -10; i <= 10; ++i) {
        const std::int32_t offset = i * square.Step;
        drawing.SetDrawColor(i == 0 ? TickColor : i % 5 == 0 ? MajorLineColor : MinorLineColor);
        drawing.MoveTo(square.CentreX - reach, square.CentreY + offset);
        // The extra pixel is needed because LineTo leaves out the end point.
        drawing.LineTo(square.CentreX + reach + 1, square.CentreY + offset);
        drawing.MoveTo(square.CentreX + offset, square.CentreY - reach);
        drawing.LineTo(square.CentreX + offset, square.CentreY + reach + 1);
    }
    BitmapCanvas* canvas = bitmap.Canvas.get();
    // Without a canvas the grid stays valid, just unlabelled.
    if (canvas == nullptr) return;
    const double labelUnit = VoltLabelUnit(program.Form.RadioGroup1.ItemIndex());
    const std::int32_t fontHeight = canvas->FontHeight();
    canvas->SetFontHeight(BitmapCanvas::DefaultFontHeight);
    canvas->SetBrushStyle(BrushStyle::Clear);
    canvas->SetFontColor(White);
    // The font height may be negative, so its size is taken before halving it to centre a label on
    // its line.
    const std::int32_t halfHeight = std::abs(canvas->FontHeight()) / 2;
    for (const std::int32_t i : {-10, -5, 0, 5, 10}) {
        const std::string text = i == 0 ? "0" : VoltLabelText(i * labelUnit);
        const std::int32_t offset = i * square.Step;
        // Rows count downwards, so a positive voltage goes above the centre: with Step 20, i = 5
        // lands 100 pixels up.
        canvas->TextOut(XyVoltLabelsLeft(square), square.CentreY - offset - halfHeight, text);
        canvas->TextOut(square.CentreX + offset - 10, square.CentreY + reach + 4, text);
    }
    canvas->TextOut(square.CentreX + reach + 6, square.CentreY - halfHeight, "1");
    canvas->TextOut(square.CentreX - 3, square.CentreY - reach - 2 * halfHeight - 4, "2");
    canvas->SetFontHeight(fontHeight);
}

std::int32_t FrameMilliseconds(const Program& program) {
    const int interval = program.Form.Timer1.Interval();
    // The fade needs a positive frame time, so a timer without an interval counts as 40 ms.
    return interval > 0 ? interval : DefaultFrameMilliseconds;
}

// Points beyond this many pixels are kept there: far outside the bitmap, still a
// pixel coordinate, and clipping leaves only what shows.
double KeptInRange(double value) {
    return std::clamp(value, -1e6, 1e6);
}

// Needs at least one point and an `up` as long as `across`: the loop indexes both by the length of
// `across`, and the closing dot starts from the pen's last position.
void DrawNewestFigure(Program& program, const XySquare& square,
                      std::span<const std::int16_t> across, std::span<const std::int16_t> up) {
    DrawingState& drawing = program.Drawing;
    // ClipRect is narrowed only for this figure. It must be put back before returning, since
    // XyPlotSquare and XyReadoutPlace work out positions from its width.
    const IRectObj whole = drawing.ClipRect;
    // The figure stays inside its square, as the kept figures do.
    const std::int32_t left = square.CentreX - square.Side / 2;
    const std::int32_t top = square.CentreY - square.Side / 2;
    drawing.ClipRect.Init(left, top, left + square.Side - 1, top + square.Side - 1);
    drawing.SetDrawColor(Channel1Color);
    drawing.SetPenWidth(1, 1.0);
    const auto pixel = [](double value) {
        return static_cast<std::int32_t>(std::lrint(KeptInRange(value)));
    };
    for (std::size_t i = 0; i < across.size(); ++i) {
        // With Side 400 and a gain of 1, Scale is 400 / 65536, so a sample of 16384 lands 100
        // pixels right of the centre.
        const std::int32_t x = pixel(square.CentreX + across[i] * square.Scale);
        const std::int32_t y = pixel(square.CentreY - up[i] * square.Scale);
        if (i == 0) {
            drawing.MoveTo(x, y);
        } else {
            drawing.LineTo(x, y);
        }
    }
    // LineTo leaves out each line's end: the last point is drawn on its own.
    drawing.LineTo(drawing.PenPos.X + 1, drawing.PenPos.Y);
    drawing.ClipRect = whole;
}

}  // namespace

bool XyPlotShown(const Program& program) {
    return program.XyShown && program.Channel2Active && program.ScopeBuffer2 &&
           program.View == ViewKind::Scope &&
           (program.Mode == OperatingMode::ScopeRunning ||
            program.Mode == OperatingMode::ScopeStopped);
}

XySquare XyPlotSquare(const Program& program) {
    const DrawingState& drawing = program.Drawing;
    const std::int32_t left = (drawing.ClipRect.Width - program.TraceWidth) / 2;
    XySquare square;
    // The lower limit of 0 keeps a trace area without a usable size from giving a negative square.
    square.Side = std::max(std::min(program.TraceWidth, program.TraceHeight), 0);
    square.CentreX = left + program.TraceWidth / 2;
    square.CentreY = drawing.ClipRect.Height / 2;
    square.Step = square.Side / 20;
    // At a gain of 1 the full 16-bit range of 65536 steps spans exactly one Side.
    square.Scale = square.Side / 65536.0 * TraceGainFor(program, square.Side);
    return square;
}

std::int32_t XyVoltLabelsLeft(const XySquare& square) {
    // DrawXyGrid places the labels here and XyReadoutPlace tests its room against it, so both
    // follow a change of the 34 pixels.
    return square.CentreX - 10 * square.Step - 34;
}

void ComposeXyFrame(Program& program) {
    DrawingState& drawing = program.Drawing;
    if (!drawing.DrawBitmap) return;
    BMFast& bitmap = *drawing.DrawBitmap;
    const XySquare square = XyPlotSquare(program);
    drawing.SetPlotTarget(DrawingState::BitmapTarget);
    if (program.GridDirty || !program.XyLastDrawn) {
        // Set before DrawXyGrid, which fills the bitmap with it.
        program.BackColor = GridBackColor;
        DrawXyGrid(program, square);
        // Copied before any figure is drawn, so that GridBitmap holds the grid alone.
        program.GridBitmap.CopyPixels(bitmap);
        program.GridDirty = false;
        program.XyLastDrawn = true;
        ClearXyFade(program);
    }
    // Starting from the bare grid is what removes the previous frame's figure and readout.
    bitmap.CopyPixels(program.GridBitmap);

    const auto count = static_cast<std::size_t>(std::max(program.SampleCount, 0));
    // The shortest of the three lengths keeps both spans inside their buffers: 1000 samples with
    // buffers of 1200 and 900 give 900 points.
    const std::size_t shown = std::min(
        {count, program.ScopeBuffer.SampleSpan().size(), program.ScopeBuffer2.SampleSpan().size()});
    const std::span<const std::int16_t> across(program.ScopeBuffer.Samples(), shown);
    const std::span<const std::int16_t> up(program.ScopeBuffer2.Samples(), shown);
    if (XyFadeMilliseconds(program) > 0) {
        // Called even with no points, so the older figures go on fading.
        AddXyFigure(program, square.Side, FrameMilliseconds(program), across, up, square.Scale);
        DrawXyFade(program, bitmap, square.CentreX - square.Side / 2,
                   square.CentreY - square.Side / 2, Channel1Color);
    } else {
        // A nonzero XyFadeSide means figures are still kept from when persistence was on; they are
        // dropped so that they cannot reappear when it is turned on again.
        if (program.XyFadeSide != 0) ClearXyFade(program);
        if (shown > 0) DrawNewestFigure(program, square, across, up);
    }
    // Drawn after the figure so that the text lies on top of it.
    DrawXyReadout(program, square);
    DrawSoundLostMark(program);
}

void ComposeScopeFrame(Program& program, const std::int16_t* samples,
                       std::int32_t samplesPerPixel) {
    if (XyPlotShown(program)) {
        ComposeXyFrame(program);
        return;
    }
    if (program.XyLastDrawn) {
        // The kept grid is XY's: the time display draws its own afresh.
        program.XyLastDrawn = false;
        // Without this ComposeFrame could take the XY grid in GridBitmap for its own.
        program.GridDirty = true;
        ClearXyFade(program);
    }
    ComposeFrame(program, samples, samplesPerPixel);
}
