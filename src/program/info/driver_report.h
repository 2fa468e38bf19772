// The driver report: the "Driver" button writes the names of the chosen capture
// and output devices and three of the output's capabilities onto the scope screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AudioDevices;
struct Program;

// One line of the report: its text, written at x = 100, and the top of its cell.
struct ReportLine {
    std::int32_t Y = 0;
    std::string Text;

    bool operator==(const ReportLine&) const = default;
};

// The seven lines for a line height in pixels. Each line is cut to 255 characters
// (whole UTF-8 characters); numbers follow their colon directly.
std::vector<ReportLine> DriverReportLines(const AudioDevices& devices, std::int32_t lineHeight);

// |Round(1.3 x fontHeight)|: 17 for the 10-point font (height -13).
std::int32_t ReportLineHeight(std::int32_t fontHeight);

// Stops a running scope, enters the driver report mode and draws the report.
void InfoBtnClick(Program& program);

// Draws the report into DrawBitmap and shows it on the paint box: the screen is
// cleared to BackColor and the lines are written in white 10-point text on it.
// Also what a resize of the window redraws while the report is on the screen.
void DrawDriverReport(Program& program);
