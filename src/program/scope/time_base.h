// The scope's time base: the table of selectable sample rates, the three track
// bars (frames per second, samples per pixel, rate index) and what they set.
#pragma once

#include <array>
#include <cstdint>

#include "audio/api/sound_layer.h"

class TrackBar;
struct Program;

constexpr int SampleRateCapacity = 100;

struct TimeBaseValues {
    // 1-based: entry i is SampleRateTable[i - 1]; only the first SampleRateCount are used.
    std::array<std::int32_t, SampleRateCapacity> SampleRateTable{};
    std::int32_t SampleRateCount = 0;
    std::int32_t SampleRate = 22050;
    std::int32_t SamplesPerPixel = 0;
    std::int32_t ScreenSamples = 0;
    // The screen's timing, set by UpdateScreenTiming only; everything else reads it.
    std::int32_t ScreenBytes = 0;  // nBlockAlign x TraceWidth x SamplesPerPixel
    double ScreenSeconds = 0.0;    // ScreenBytes / SampleRate
    // The recorded view's arrow-key step in bytes, a tenth of a screen of the
    // playback rate: Round(nSamplesPerSec of the playback x ScreenSeconds / 10).
    std::int32_t ScrollStep = 0;
};

// Fills the table of selectable rates.
void FillSampleRateTable(TimeBaseValues& values);
// Fills the table and moves the rate track bar to the index of SampleRate
// (position 1 when the rate is not in the table).
void BuildSampleRateTable(Program& program);
// The rate at a 1-based index, 0 outside 1..SampleRateCount.
std::int32_t SampleRateAt(const TimeBaseValues& values, std::int32_t index);
// The 1-based index of the first entry equal to rate, 0 when there is none.
std::int32_t IndexOfSampleRate(const TimeBaseValues& values, std::int32_t rate);

// The change handler shared by the three track bars.
void TrackBar1Change(Program& program);
// Applies the track bars; in Mode 1 the scope's ring is made afresh and started.
// The code of the first sound call that failed (the rest is then left undone), or
// DS_OK.
HRESULT ApplyTimeBase(Program& program);
// Sets ScreenBytes, ScreenSeconds and ScrollStep from the time base, the trace's
// width and the two sound formats. Runs wherever one of them changes and before
// each frame is drawn; drawing only reads the values.
void UpdateScreenTiming(Program& program);
void UpdateLabels(Program& program);
// Pages the scroll bar of the recorded view: scroll positions are byte offsets, so
// a page is one screen of bytes and a large change SamplesPerPixel pages (kept in
// the bar's 16-bit field as is).
void PageScrollBar(Program& program);
// Moves a track bar without running its change handler.
void SetTrackBarSilently(TrackBar& bar, int position);
