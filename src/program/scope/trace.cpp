/*
 * Builds each frame of the scope screen in DrawBitmap from the bottom up and then copies it to the
 * paint box. The grid and its labels are costly, so they are painted only while GridDirty is set,
 * saved in GridBitmap and copied back under each frame. TimeOffset and BackColor are renewed in
 * that same step, so a change to anything the axes read shows only once GridDirty is set again.
 * The trace, channel 2, marks, overlay, measurements, cursors and notices follow in that order,
 * later ones covering earlier ones. The axes and the trace take their positions from the same
 * geometry, which keeps samples and grid lines aligned.
 */
#include "program/scope/channel_colors.h"
#include "program/scope/trace.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "program/fourier/fourier_view.h"
#include "program/measure/cursor_layer.h"
#include "program/measure/readout.h"
#include "program/measure/trigger.h"
#include "program/scope/channel2_trace.h"
#include "program/scope/channel_positions.h"
#include "program/scope/input_calibration.h"
#include "program/scope/lost_sound.h"
#include "program/scope/scaled_trace.h"
#include "program/scope/volt_scale.h"
#include "program/shell/program.h"
#include "support/fixed_text.h"

namespace {

constexpr TColor TickColor = 0xFFD080;
constexpr TColor MinorLineColor = 0x604020;
constexpr TColor MajorLineColor = 0x807050;
constexpr TColor TranslucentTraceColor = 0x8000FFFF;
constexpr TColor MarkColor = 0xFFFF00;
constexpr TColor OverlayColor = 0x5050FF;
constexpr TColor White = 0xFFFFFF;
// Upper bound on the samples read from OverlayTrace, whatever SampleCount says.
constexpr std::int32_t SynthBufferLength = 20002;
constexpr std::int32_t AmplitudeSpectrumKind = 3;

// The frame's geometry, from ClipRect and the trace size.
struct Geometry {
    // Column of the first sample, which centres the trace: a ClipRect 800 wide and a TraceWidth of
    // 700 give 50.
    std::int32_t Left;
    std::int32_t CentreY;
    // Columns per sample, 0.25 at four samples per pixel; SamplesPerPixel must be at least 1
    // before a frame is drawn.
    double XStep;
    // Rows per sample unit before any gain: with a TraceHeight of 400 a sample of 16384 lies 100
    // rows from the centre.
    double YScale;
    std::int32_t W;
    std::int32_t H;
};

// Reads DrawBitmap without a check, so a caller has to make sure it exists, as ComposeFrame does
// before drawing the axes.
Geometry FrameGeometry(const Program& program) {
    const DrawingState& drawing = program.Drawing;
    return {(drawing.ClipRect.Width - program.TraceWidth) / 2,
            drawing.ClipRect.Height / 2,
            1.0 / program.SamplesPerPixel,
            program.TraceHeight / 65536.0,
            drawing.DrawBitmap->Width,
            drawing.DrawBitmap->Height};
}

// Halves go to the even neighbour in the default rounding mode (2.5 gives 2). The value must fit
// 32 bits, so callers limit what could grow beyond that.
std::int32_t RoundToInt(double value) {
    return static_cast<std::int32_t>(std::lrint(value));
}

// Four decimals without trailing zeros or point: 0 reads "0", 0.0100 reads "0.01".
std::string TimeLabel(double seconds) {
    std::string text = FixedText(seconds, 4);
    while (!text.empty() && text.back() == '0') text.pop_back();
    // The point stops the loop above, so whole numbers keep their own zeros: 10 goes from
    // "10.0000" to "10." to "10".
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text + " s";
}

void DrawOverlay(Program& program, const Geometry& g) {
    DrawingState& drawing = program.Drawing;
    drawing.SetDrawColor(OverlayColor);
    double step = 1.0 / program.SamplesPerPixel;
    // For this kind FrequencyScale stretches the curve sideways: 10 leaves the step as it is, 20
    // doubles it.
    if (program.SpectrumKind == AmplitudeSpectrumKind) step = step * program.FrequencyScale / 10;
    const std::int32_t count = std::min(program.SampleCount, SynthBufferLength);
    // On the trace's own scale, so the curve lies on the samples it was made of.
    const double yScale = g.YScale * TraceGain(program);
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t x = RoundToInt(g.Left + i * step);
        // The clamp comes before the rounding, because a large gain could otherwise push the row
        // out of the integer's range.
        const std::int32_t y =
            RoundToInt(std::clamp(g.CentreY - program.OverlayTrace[i] * yScale, -1e6, 1e6));
        if (i == 0) {
            drawing.MoveTo(x, y);
        } else {
            drawing.LineTo(x, y);
        }
    }
}

}  // namespace

void DrawVoltAxis(Program& program) {
    const Geometry g = FrameGeometry(program);
    DrawingState& drawing = program.Drawing;
    BitmapCanvas* canvas = drawing.DrawBitmap->Canvas.get();
    // Whole rows per step, the same division VoltsPerSampleUnit makes: a TraceHeight of 410 gives
    // 20 rows, so ten steps reach 200 rows and not 205. Changing one without the other would make
    // the labels disagree with the trace.
    const std::int32_t step = program.TraceHeight / 20;
    const double labelUnit = VoltLabelUnit(program.Form.RadioGroup1.ItemIndex());
    if (canvas) {
        // Volt labels always take the canvas's default (8-point) font, whatever the
        // time axis left on it, so they look the same on every grid.
        canvas->SetFontHeight(BitmapCanvas::DefaultFontHeight);
        canvas->SetBrushStyle(BrushStyle::Clear);
        canvas->SetFontColor(White);
    }
    // Each pass draws two rows mirrored about the centre; every fifth is major and gets a label,
    // with negative volts below.
    for (std::int32_t i = 0; i <= 10; ++i) {
        const std::int32_t yDown = g.CentreY + i * step;
        const std::int32_t yUp = g.CentreY - i * step;
        const bool major = i % 5 == 0;
        const TColor lineColor = major ? MajorLineColor : MinorLineColor;
        const std::int32_t tickStart = !major ? 25 : i == 0 ? 15 : 20;
        if (major && canvas) {
            const std::int32_t x = tickStart - 17;
            // The font height can be negative by the Windows convention, hence the absolute value;
            // half of it centres the text on its row.
            const std::int32_t halfHeight = std::abs(canvas->FontHeight()) / 2;
            canvas->TextOut(x, yDown - halfHeight, i == 0 ? "  0" : VoltLabelText(-i * labelUnit));
            if (i > 0) canvas->TextOut(x, yUp - halfHeight, VoltLabelText(i * labelUnit));
        }
        for (const std::int32_t row : {yDown, yUp}) {
            // At step 0 both rows are the centre line, which is to be drawn once.
            if (row == yUp && i == 0) continue;
            drawing.MoveTo(tickStart, row);
            drawing.SetDrawColor(TickColor);
            drawing.LineTo(30, row);
            // The pen stays at column 30 where the tick ended, so only the colour changes and the
            // grid line continues from there.
            drawing.SetDrawColor(lineColor);
            drawing.LineTo(g.W - 30, row);
        }
    }
}

void DrawTimeAxis(Program& program) {
    const Geometry g = FrameGeometry(program);
    DrawingState& drawing = program.Drawing;
    BitmapCanvas* canvas = drawing.DrawBitmap->Canvas.get();
    drawing.SetDrawColor(TickColor);
    drawing.SetPenWidth(1, 1.0);
    if (canvas) {
        canvas->SetBrushColor(program.BackColor);
        canvas->SetBrushStyle(BrushStyle::Solid);
        canvas->SetFontColor(White);
        canvas->SetFontSize(10);
    }
    drawing.MoveTo(g.Left, 10);
    drawing.LineTo(g.Left, g.H - 10);
    drawing.MoveTo(g.Left - 10, g.CentreY);
    drawing.LineTo(g.W - g.Left, g.CentreY);

    // The ticks' decade and the time-scope label go by the time of TraceWidth
    // samples; the overlay's labels by the screen's timing.
    const double span = static_cast<double>(program.TraceWidth) / program.SampleRate;
    // Angular frequency of one period per screen: 0.5 seconds give 4 pi. ScreenSeconds must
    // already be up to date, as OverlayLabelHertz works from this.
    const double omega = 2 * std::numbers::pi / program.ScreenSeconds;
    // Ends at the largest power of ten not above the span: 700 samples at 44100 Hz last about
    // 0.0159 s, so the tick is 0.01 s, or 441 samples.
    double tick = 1000.0;
    while (span < tick) tick = tick / 10;
    const std::int64_t tickSamples = std::llrint(program.SampleRate * tick);
    const std::int64_t screenSamples =
        static_cast<std::int64_t>(program.SamplesPerPixel) * program.TraceWidth;
    // A tick that rounds to no samples would divide by zero below and never advance the loop, so
    // no ticks are drawn then.
    if (tickSamples > 0) {
        // Fewer than eight ticks on the screen are all labelled; otherwise every fifth is. With
        // 441 samples per tick, a screen of 700 samples labels all and one of 7000 does not.
        const bool allMajor = static_cast<double>(screenSamples) / tickSamples < 8;
        // With the trigger point right of the left edge the ticks count from the
        // crossing, one of them at the crossing itself.
        const std::int64_t beforeCrossing =
            program.TimeOffset < 0 ? std::llrint(-program.TimeOffset * program.SampleRate) : 0;
        const double labelOffset = beforeCrossing > 0 ? 0.0 : program.TimeOffset;
        // Starts at the first tick on the screen, numbered so that 0 falls on the crossing: with
        // 1000 samples before it and 441 per tick, n is -2 at offset 118 and reaches 0 at 118 +
        // 882 = 1000.
        std::int64_t n = -(beforeCrossing / tickSamples);
        for (std::int64_t offset = beforeCrossing % tickSamples; offset < screenSamples;
             offset += tickSamples, ++n) {
            const std::int32_t x = RoundToInt(g.Left + offset * g.XStep);
            // The remainder of a negative multiple of five is 0 too, so major ticks fall evenly on
            // both sides of the crossing.
            const bool major = allMajor || n % 5 == 0;
            const std::int32_t tickTop = major ? g.H - 30 : g.H - 20;
            drawing.SetDrawColor(TickColor);
            drawing.MoveTo(x, g.H - 10);
            drawing.LineTo(x, tickTop);
            drawing.SetDrawColor(major ? MajorLineColor : MinorLineColor);
            // The grid line stops 18 rows above the tick; for a major tick that is H - 48, clear
            // of the label whose top is at H - 40.
            drawing.MoveTo(x, tickTop - 18);
            drawing.LineTo(x, 10);
            if (!major || !canvas) continue;
            canvas->TextOut(x, g.H - 40, TimeLabel(n * tick + labelOffset));
            // These labels become part of the cached grid, so an overlay that comes or goes
            // changes them only when the grid is drawn afresh.
            if (program.OverlayTrace != nullptr) {
                const double hertz = OverlayLabelHertz(program, offset, omega);
                canvas->SetFontColor(OverlayColor);
                canvas->TextOut(x, g.H - 90, FixedText(hertz, 3) + " Hz");
                // White again for the next tick's time label and the caption after the loop.
                canvas->SetFontColor(White);
            }
        }
    }
    if (canvas) {
        canvas->TextOut(g.W - 150, 10,
                        "time scope " + FixedText(program.SamplesPerPixel * span, 4) + " s");
    }
}

void ComposeFrame(Program& program, const std::int16_t* samples, std::int32_t samplesPerPixel) {
    DrawingState& drawing = program.Drawing;
    if (!drawing.DrawBitmap) return;
    BMFast& bitmap = *drawing.DrawBitmap;
    const Geometry g = FrameGeometry(program);
    drawing.SetPlotTarget(1);

    if (program.GridDirty) {
        program.BackColor = GridBackColor;
        bitmap.FillRect(0, 0, g.W - 1, g.H - 1, program.BackColor);
        const std::int32_t blockAlign = program.Audio.CaptureFormat.nBlockAlign;
        // Set before the axes because DrawTimeAxis reads it. A scroll position is in bytes: 88200
        // at 2 bytes per frame and 44100 frames per second gives 1 second.
        program.TimeOffset =
            program.Mode == OperatingMode::ShowingRecording && blockAlign > 0 &&
                    program.Audio.CaptureFormat.nSamplesPerSec > 0
                ? static_cast<double>(program.Form.ScrollBar1.Position() / blockAlign) /
                      program.Audio.CaptureFormat.nSamplesPerSec
                : TriggerTimeOffset(program);
        DrawVoltAxis(program);
        DrawTimeAxis(program);
        program.GridDirty = false;
        // Saved before anything else is drawn, so the cache holds the grid alone and no trace
        // stays behind in later frames.
        program.GridBitmap.CopyPixels(bitmap);
    }
    bitmap.CopyPixels(program.GridBitmap);

    drawing.SetPenWidth(1, 1.0);
    drawing.SetDrawColor(samplesPerPixel > 1 ? TranslucentTraceColor : Channel1Color);
    // The trace, channel 2 and the marks follow the parameter, while the grid and the overlay
    // follow program.SamplesPerPixel; they line up when both are equal.
    const double xStep = 1.0 / samplesPerPixel;
    const double gain = TraceGain(program);
    // Channel 1's position moves its trace while channel 2 is shown beside it.
    const std::int32_t centreY = g.CentreY - ChannelRowOffset(program, 1);
    // A trace no taller than TraceHeight (uncalibrated, it spans the grid's twenty
    // steps) keeps to pixel coordinates and is drawn as one line; a taller one is
    // cut to the drawing's rows first.
    if (samples != nullptr && gain > 1.0) {
        const TracePlacement placement{static_cast<double>(g.Left), xStep,
                                       static_cast<double>(centreY), g.YScale * gain, 0,
                                       g.H - 1};
        // A negative SampleCount becomes an empty span here; cast directly it would turn into a
        // huge length. The caller's samples must hold at least SampleCount values.
        DrawScaledTrace(drawing,
                        std::span<const std::int16_t>(
                            samples, static_cast<std::size_t>(std::max(program.SampleCount, 0))),
                        placement);
    } else if (samples != nullptr) {
        const double yScale = g.YScale * gain;
        for (std::int32_t i = 0; i < program.SampleCount; ++i) {
            const std::int32_t x = RoundToInt(g.Left + i * xStep);
            const std::int32_t y = RoundToInt(centreY - samples[i] * yScale);
            if (i == 0) {
                drawing.MoveTo(x, y);
            } else {
                drawing.LineTo(x, y);
            }
        }
    }

    DrawChannel2Trace(program, samplesPerPixel);

    // At least 1, so that a format with no block size cannot cause a division by zero.
    const std::int32_t blockAlign =
        std::max<std::int32_t>(program.Audio.CaptureFormat.nBlockAlign, 1);
    // Marks count frames and the scroll bar counts bytes, so the position is converted before the
    // two are subtracted.
    const std::int32_t firstShown = program.Form.ScrollBar1.Position() / blockAlign;
    drawing.SetDrawColor(MarkColor);
    for (const std::int32_t mark : {program.MarkBegin, program.MarkEnd}) {
        // 0 stands for no mark, so a mark on the very first frame is not drawn either.
        if (mark == 0) continue;
        // A mark far from the page (beyond a shorter recording, or 2^31 after a
        // click left of the trace) would not fit a pixel coordinate; its vertical
        // line lies wholly outside the drawing area, where clipping leaves nothing.
        const double markX =
            std::nearbyint(g.Left + (static_cast<double>(mark) - firstShown) * xStep);
        if (markX < drawing.ClipRect.Left() || markX > drawing.ClipRect.Right()) continue;
        const auto x = static_cast<std::int32_t>(markX);
        drawing.MoveTo(x, g.CentreY);
        // The height leaves out the gain, so a mark stays the same size on a calibrated trace:
        // about 122 rows at a TraceHeight of 400.
        drawing.LineTo(x, RoundToInt(g.CentreY - 20000 * g.YScale));
    }

    if (program.OverlayTrace != nullptr) DrawOverlay(program, g);
    DrawMeasureLayer(program);
    DrawCursorLayer(program);
    DrawChannelMarkers(program);
    DrawSoundLostMark(program);
}

void ShowFrame(Program& program) {
    if (!program.Drawing.DrawBitmap || program.Form.PaintBox1.Surface == nullptr) return;
    program.Drawing.DrawBitmap->BlitTo(*program.Form.PaintBox1.Surface, 0, 0);
}
