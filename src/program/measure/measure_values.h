// The edge trigger of the live scope and the measurement readout: both off until
// the user turns them on with the keys T and M.
#pragma once

#include <cstdint>
#include <vector>

#include "program/measure/text_strip.h"

enum class TriggerMode { Free, Rising, Falling };
// Auto runs free without a crossing; Normal keeps the last triggered screen;
// Single holds the first triggered screen after it was armed.
enum class SweepMode { Auto, Normal, Single };

struct MeasureValues {
    TriggerMode Trigger = TriggerMode::Free;
    // The trigger level in sample units (the volts shown follow the Y-scope).
    double TriggerLevel = 0.0;
    bool ReadoutShown = false;
    // The newest captured samples, at most two screens, kept while the trigger is
    // on: the screen shown is picked from them.
    std::vector<std::int16_t> TriggerHistory;
    SweepMode Sweep = SweepMode::Auto;
    // Set once the sweep key is used: from then on the label names the sweep, Auto too.
    bool SweepNamed = false;
    // Normal: no crossing was found in the newest frame's search.
    bool SweepWaiting = false;
    // Single: the screen is held (otherwise armed).
    bool SweepHeld = false;
    // Normal and Single: the last triggered screen, shown while no new one comes.
    std::vector<std::int16_t> HeldScreen;
    // Samples added to the history since the scope started: the history's last
    // sample is number HistoryEnd - 1. ArmedAt is the first one a Single may take.
    std::uint64_t HistoryEnd = 0;
    std::uint64_t ArmedAt = 0;
    // Where the crossing sits on screen, in percent of its width from the left
    // edge: the samples before it come from the history.
    std::int32_t TriggerPointPercent = 0;
    // A crossing is taken only once HoldoffSeconds have passed since the last one
    // taken, LastCrossing (counted as HistoryEnd counts).
    double HoldoffSeconds = 0.0;
    bool CrossingTaken = false;
    std::uint64_t LastCrossing = 0;
    // The rendered trigger state and readout line; the readout is measured again
    // when ReadoutInterval has passed since ReadoutTick (the timer's clock).
    TextStrip TriggerLabel;
    TextStrip ReadoutLine;
    // With channel 2 on: its line and the line of channel 2 against channel 1.
    TextStrip ReadoutLine2;
    TextStrip ReadoutPairLine;
    // The lines were measured with both channels (a change measures them at once).
    bool ReadoutTwoChannels = false;
    std::uint32_t ReadoutTick = 0;
};

// The holdoffs the keys step through: 0, then 0.1 ms to 1 s in 1-2-5 steps.
constexpr double HoldoffSteps[] = {0.0,  0.0001, 0.0002, 0.0005, 0.001, 0.002, 0.005,
                                   0.01, 0.02,   0.05,   0.1,    0.2,   0.5,   1.0};

// A readout that changes every frame cannot be read; four times a second can.
constexpr std::uint32_t ReadoutInterval = 250;
