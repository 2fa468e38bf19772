/*
 * Lays out the driver report as rows of text with pixel positions and paints them onto the scope's
 * bitmap. The click handler stops the scope and switches the mode before drawing. Drawing itself
 * checks no mode and reads the device data afresh on each call. Row spacing follows the canvas
 * font, so the font is set before the rows are laid out.
 */
#include "program/info/driver_report.h"

#include <cmath>
#include <cstdlib>

#include "program/scope/acquisition.h"
#include "program/scope/trace.h"
#include "program/shell/panel.h"
#include "program/shell/program.h"
#include "support/short_string.h"

namespace {

constexpr std::int32_t ReportLeft = 100;
constexpr std::int32_t ReportFontPoints = 10;
constexpr TColor ReportInk = 0xFFFFFF;

std::string Line(const std::string& text) {
    return CutCharacters(text, ShortStringMax);
}

}  // namespace

// The output block sits 5 pixels lower than even spacing would put it, apart from the input. A
// line height of 17 gives rows at 20, 37, 59, 76, 93, 110 and 127.
std::vector<ReportLine> DriverReportLines(const AudioDevices& devices, std::int32_t lineHeight) {
    const DSCAPS& caps = devices.OutputCaps;
    return {
        {20, "Input:"},
        {20 + lineHeight, Line("Input Driver description: " + devices.CaptureDeviceName)},
        {25 + 2 * lineHeight, "Output:"},
        {25 + 3 * lineHeight, Line("Output driver description: " + devices.OutputDeviceName)},
        {25 + 4 * lineHeight,
         "Min secondary Sample Rate:" + std::to_string(caps.dwMinSecondarySampleRate)},
        {25 + 5 * lineHeight,
         "Max secondary Sample Rate:" + std::to_string(caps.dwMaxSecondarySampleRate)},
        {25 + 6 * lineHeight,
         "Max Mixing (All) Buffers:" + std::to_string(caps.dwMaxHwMixingAllBuffers)},
    };
}

std::int32_t ReportLineHeight(std::int32_t fontHeight) {
    return std::abs(static_cast<std::int32_t>(std::lrint(1.3 * fontHeight)));
}

void InfoBtnClick(Program& program) {
    StopScope(program);
    // Assigned after StopScope, so this mode stands when the panel is updated, whatever the stop
    // did to it.
    program.Mode = OperatingMode::DriverReport;
    DrawDriverReport(program);
    UpdateControlPanel(program);
}

void DrawDriverReport(Program& program) {
    if (!program.Drawing.DrawBitmap) return;
    BMFast& bitmap = *program.Drawing.DrawBitmap;
    // The background every screen has once a grid was drawn, also when none was yet.
    program.BackColor = GridBackColor;
    bitmap.FillRect(0, 0, bitmap.Width - 1, bitmap.Height - 1, program.BackColor);
    // Without a canvas the cleared, empty screen is still shown.
    if (BitmapCanvas* canvas = bitmap.Canvas.get()) {
        // The font and brush the time axis leaves on the canvas, set here as well
        // so that the report looks the same after a resize made a fresh canvas.
        canvas->SetFontSize(ReportFontPoints);
        canvas->SetFontColor(ReportInk);
        canvas->SetBrushColor(program.BackColor);
        canvas->SetBrushStyle(BrushStyle::Solid);
        const std::int32_t lineHeight = ReportLineHeight(canvas->FontHeight());
        for (const ReportLine& line : DriverReportLines(program.Audio, lineHeight)) {
            canvas->TextOut(ReportLeft, line.Y, line.Text);
        }
    }
    ShowFrame(program);
}
