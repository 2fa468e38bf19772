// Rendering of the oscilloscope screen: the cached grid with its volt and time
// labels, the trace, the marks and the Fourier overlay, composed in DrawBitmap and
// shown on the paint box in one copy.
#pragma once

#include <cstdint>

#include "drawing/bm_fast.h"
#include "drawing/drawing_types.h"

struct Program;

constexpr TColor GridBackColor = 0x103010;

struct TraceValues {
    bool GridDirty = false;
    BMFast GridBitmap;
    TColor BackColor = 0;
    double TimeOffset = 0.0;
    // The Fourier overlay curve and its kind; no overlay while null.
    const std::int16_t* OverlayTrace = nullptr;
    std::int32_t SpectrumKind = 0;
};

// Composes one frame in DrawBitmap: the grid (drawn afresh when GridDirty is set,
// otherwise copied from GridBitmap), the trace of SampleCount samples, the marks,
// the Fourier overlay and the measure layer.
void ComposeFrame(Program& program, const std::int16_t* samples, std::int32_t samplesPerPixel);
// Shows DrawBitmap on the paint box in one copy; without a surface (under test) it
// does nothing.
void ShowFrame(Program& program);
void DrawVoltAxis(Program& program);
void DrawTimeAxis(Program& program);
