// The edge trigger of the live scope and the measurement readout: both off until
// the user turns them on with the keys T and M.
#pragma once

#include <cstdint>
#include <vector>

#include "program/measure/text_strip.h"

enum class TriggerMode { Free, Rising, Falling };

struct MeasureValues {
    TriggerMode Trigger = TriggerMode::Free;
    // The trigger level in sample units (the volts shown follow the Y-scope).
    double TriggerLevel = 0.0;
    bool ReadoutShown = false;
    // The newest captured samples, at most two screens, kept while the trigger is
    // on: the screen shown is picked from them.
    std::vector<std::int16_t> TriggerHistory;
    // The rendered trigger state and readout line; the readout is measured again
    // when ReadoutInterval has passed since ReadoutTick (the timer's clock).
    TextStrip TriggerLabel;
    TextStrip ReadoutLine;
    std::uint32_t ReadoutTick = 0;
};

// A readout that changes every frame cannot be read; four times a second can.
constexpr std::uint32_t ReadoutInterval = 250;
