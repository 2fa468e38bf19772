// The operating modes. Each keeps its number, which users and the control panel's
// tests know it by.
#pragma once

#include <cstdint>

enum class OperatingMode : std::int32_t {
    Idle = 0,               // after start, before the scope first runs
    ScopeRunning = 1,       // live trace
    Recording = 2,          // capturing into the one-pass record buffer
    Playing = 3,            // a recording or a smoothed copy is playing
    ShowingRecording = 4,   // the recorded view with its scroll bar
    DriverReport = 5,       // the driver report is on the screen
    AboutBox = 6,           // the About box has been shown
    IdleWithRecording = 7,  // after recording, playing or loading
    ScopeStopped = 8,       // the last trace stays frozen on the screen
};

constexpr std::int32_t ModeNumber(OperatingMode mode) {
    return static_cast<std::int32_t>(mode);
}
