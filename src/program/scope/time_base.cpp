/*
 * Turns the positions of three track bars into the scope's timer interval, samples per pixel,
 * sample rate, capture ring and screen timing. The table must be filled before a rate is looked
 * up: an empty table yields 0, and the timing divides by the rate. ApplyTimeBase then works in a
 * fixed order: stop the old ring, read the bars, open and start the new ring, and derive the
 * screen values from what was read.
 */
#include "program/scope/time_base.h"

#include <cmath>

#include "program/scope/two_channels.h"
#include "program/shell/program.h"

namespace {

// In ascending order. 96000 and 192000 came later and were put in their places, so
// every index up to 88200 Hz (18) is what it always was.
constexpr std::array<std::int32_t, 26> SelectableRates = {
    8000,  11025, 12000, 16000,  22050,  24000,  28000,  32000,  36000,  40000,
    44100, 48000, 52000, 56000,  60000,  64000,  72000,  88200,  96000,  100000,
    120000, 140000, 176400, 180000, 190000, 192000};

}  // namespace

void FillSampleRateTable(TimeBaseValues& values) {
    values.SampleRateCount = static_cast<std::int32_t>(SelectableRates.size());
    for (std::size_t i = 0; i < SelectableRates.size(); ++i)
        values.SampleRateTable[i] = SelectableRates[i];
}

void BuildSampleRateTable(Program& program) {
    FillSampleRateTable(program);
    TrackBar& bar = program.Form.TrackBar3;
    bar.SetMax(program.SampleRateCount);
    bar.PageSize = 1;
    bar.Frequency = 1;
    // Bar positions are table indexes counted from 1, so 22050 Hz is position 5; the 0 for an
    // unknown rate is no valid index and becomes 1.
    const std::int32_t index = IndexOfSampleRate(program, program.SampleRate);
    bar.SetPosition(index == 0 ? 1 : index);
}

std::int32_t SampleRateAt(const TimeBaseValues& values, std::int32_t index) {
    if (index < 1 || index > values.SampleRateCount) return 0;
    return values.SampleRateTable[static_cast<std::size_t>(index - 1)];
}

std::int32_t IndexOfSampleRate(const TimeBaseValues& values, std::int32_t rate) {
    for (std::int32_t i = 1; i <= values.SampleRateCount; ++i) {
        if (values.SampleRateTable[static_cast<std::size_t>(i - 1)] == rate) return i;
    }
    return 0;
}

void TrackBar1Change(Program& program) {
    if (program.StartFailed) return;
    ApplyTimeBase(program);
    UpdateLabels(program);
}

HRESULT ApplyTimeBase(Program& program) {
    FormControls& form = program.Form;
    AudioDevices& audio = program.Audio;
    // A recording in progress keeps its capture: resizing the window or choosing a
    // scale while it records must not cut it short.
    if (program.Mode != OperatingMode::Recording && audio.CaptureBuffer) {
        // Returning here leaves every time base value as it was, because the bars are read only
        // afterwards.
        const HRESULT stopped = audio.CaptureBuffer->Stop();
        if (stopped != DS_OK) return stopped;
    }

    // Both the timer interval and the ring length divide by this, so the bar must never stand at
    // 0. A position of 25 gives 40 ms.
    const int fps = form.TrackBar1.Position();
    form.Timer1.SetInterval(1000 / fps);
    program.SamplesPerPixel = form.TrackBar2.Position();
    program.SampleRate = SampleRateAt(program, form.TrackBar3.Position());
    // The capture ring holds 1.3 frames' worth of samples for each sample per pixel.
    const double seconds = program.SamplesPerPixel * 1.3 / fps;

    if (program.Mode == OperatingMode::ScopeRunning) {
        HRESULT code = DS_OK;
        // If there is no ring after this call, Start is skipped and the code set here decides;
        // otherwise Start's code replaces it.
        OpenScopeRing(program, seconds, code);
        if (audio.CaptureBuffer) code = audio.CaptureBuffer->Start(DSCBSTART_LOOPING);
        if (code != DS_OK) return code;
    }

    program.ScreenSamples = program.TraceWidth * program.SamplesPerPixel;
    UpdateScreenTiming(program);
    if (program.Mode == OperatingMode::ShowingRecording) PageScrollBar(program);
    // The time axis labels depend on the rate and the samples per pixel, so the stored grid is out
    // of date now.
    program.GridDirty = true;
    return DS_OK;
}

// With a block align of 2, a width of 600 and 4 samples per pixel, a screen is 4800 bytes. At
// 22050 Hz for both capture and playback, ScrollStep becomes 480, a tenth of that.
void UpdateScreenTiming(Program& program) {
    const AudioDevices& audio = program.Audio;
    program.ScreenBytes =
        audio.CaptureFormat.nBlockAlign * program.TraceWidth * program.SamplesPerPixel;
    program.ScreenSeconds = static_cast<double>(program.ScreenBytes) / program.SampleRate;
    program.ScrollStep = static_cast<std::int32_t>(
        std::lrint(audio.PlaybackFormat.nSamplesPerSec * program.ScreenSeconds / 10));
}

void PageScrollBar(Program& program) {
    ScrollBar& bar = program.Form.ScrollBar1;
    const int pageSize = program.Audio.CaptureFormat.nBlockAlign * program.TraceWidth;
    bar.SetPageSize(pageSize);
    bar.LargeChange = static_cast<std::int16_t>(pageSize * program.SamplesPerPixel);
}

void UpdateLabels(Program& program) {
    FormControls& form = program.Form;
    const int interval = form.Timer1.Interval();
    // The rate shown is worked back from whole milliseconds: a bar position of 60 gives an
    // interval of 16 and reads 62.
    form.Label1.SetCaption(interval != 0 ? "Frames per second " + std::to_string(1000 / interval)
                                         : "stopped");
    form.Label2.SetCaption("Samples per pixel " + std::to_string(program.SamplesPerPixel));
    form.Label3.SetCaption("Samples per second: " + std::to_string(program.SampleRate));
}

void SetTrackBarSilently(TrackBar& bar, int position) {
    bar.SetPositionSilently(position);
}
