// The measurement readout and the trigger's marks on the scope screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "measure/channel_pair.h"

class BMFast;
struct Program;

// The screen's measurements in the Y-scope's volts, and the readout line.
struct ScreenReading {
    std::optional<double> Hertz;
    std::optional<double> PeakToPeakVolts;
    std::optional<double> RmsVolts;
    std::optional<double> MeanVolts;
    std::string Text;
};

// The trigger's state as the screen shows it: "trig ↑ 0.000 v".
std::string TriggerStateText(const Program& program);
// The whole trigger label: the state, then the sweep ("auto", "normal", "normal
// wait", "single armed", "single held") once the sweep key has been used.
std::string TriggerLabelText(const Program& program);

// Measures the samples on screen (ScopeBuffer) at the current sample rate.
ScreenReading MeasureScreen(const Program& program);

// Both channels on screen and the second against the first: each channel's
// reading (its Text the channel's line, "CH1  f ..."), the phase and gain of
// channel 2 against channel 1 at channel 1's frequency, and that pair's line.
struct ChannelsReading {
    ScreenReading Channel1;
    ScreenReading Channel2;
    std::optional<ChannelPair> Pair;
    std::string PairText;
};
ChannelsReading MeasureChannels(const Program& program);

// The readout gives both channels while channel 2 is captured and the live scope
// shows it (not over a recording, which has one channel).
bool ReadoutHasTwoChannels(const Program& program);
// The readout's lines, top to bottom: channel 1's line as it always was, or with
// two channels each channel's line and the pair's.
std::vector<std::string> ReadoutLines(const Program& program);
// How many lines the readout takes: what is written below it starts that many
// rows lower, whether the readout is on or not.
std::int32_t ReadoutRows(const Program& program);
// The height of one of the readout's rows, in pixels.
constexpr std::int32_t ReadoutRowHeight = 14;

// The readout is switched on and the mode shows it.
bool ReadoutShownNow(const Program& program);
// The widest of the readout's lines, in pixels, as DrawReadoutAt draws them now.
std::int32_t ReadoutWidth(Program& program);
// Draws the readout's lines below one another, ReadoutRowHeight apart, the first
// with its top left corner at (x, y). Their text is measured afresh every
// ReadoutInterval, and at once when the number of lines changes.
void DrawReadoutAt(Program& program, BMFast& bitmap, std::int32_t x, std::int32_t y);

// The trigger's level marker and state, and the readout line, as far as they are
// switched on and the mode shows them; drawn over the frame in DrawBitmap.
void DrawMeasureLayer(Program& program);
