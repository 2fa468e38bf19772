// A running program on the virtual devices, ready to record: the capture signal
// is a ramp (sample k after a ring's start is k mod 30000), so every recorded byte
// can be checked, and the screen is kept in memory so status lines can be read.
#pragma once

#include <numeric>
#include <span>
#include <string_view>
#include <vector>

#include "drawing/memory_surface.h"
#include "program/program_fixture.h"
#include "program/recording/status_text.h"

inline constexpr int RampLength = 30000;

inline VirtualSignal Ramp() {
    VirtualSignal signal;
    signal.kind = VirtualSignal::Kind::WavFile;
    signal.wavSamples.resize(RampLength);
    std::iota(signal.wavSamples.begin(), signal.wavSamples.end(), std::int16_t{0});
    return signal;
}

// True when the samples go up by one from `first`, wrapping as the ramp does.
inline bool IsRamp(std::span<const std::int16_t> samples, int first = 0) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] != (first + static_cast<int>(i)) % RampLength) return false;
    }
    return true;
}

inline std::vector<std::int16_t> SamplesOf(const SampleBlock& block) {
    const std::span<std::int16_t> s = block.Samples();
    return {s.begin(), s.end()};
}

class RecorderFixture : public ProgramFixture {
  protected:
    void SetUp() override {
        sound.SetSignal(Ramp());
        Start();
        program.Form.PaintBox1.Surface = &surface;
        Tick(20);  // takes the time
        Tick(20);  // draws the first frame of the running scope
    }

    // Starts a recording and lets `milliseconds` of sound and clock pass in ticks of
    // at most 20 ms, as the window's timer would.
    void Record(std::uint32_t milliseconds) {
        program.Form.RecordBtn.Click();
        ASSERT_EQ(program.Mode, OperatingMode::Recording);
        Ticks(milliseconds);
    }
    void Ticks(std::uint32_t milliseconds) {
        while (milliseconds > 0) {
            const std::uint32_t step = std::min<std::uint32_t>(milliseconds, 20);
            Tick(step);
            milliseconds -= step;
        }
    }

    // The pictures shown on the paint box, and the one a status line gives.
    std::vector<TColor> Screen() const {
        std::vector<TColor> pixels;
        for (int y = 0; y < surface.Height(); ++y)
            for (int x = 0; x < surface.Width(); ++x) pixels.push_back(surface.Pixel(x, y));
        return pixels;
    }
    std::vector<TColor> ScreenOf(std::string_view text, std::string_view remark = {}) {
        MemorySurface expected{surface.Width(), surface.Height()};
        PaintSurface* shown = program.Form.PaintBox1.Surface;
        program.Form.PaintBox1.Surface = &expected;
        ShowStatusText(program, text, remark);
        program.Form.PaintBox1.Surface = shown;
        std::vector<TColor> pixels;
        for (int y = 0; y < expected.Height(); ++y)
            for (int x = 0; x < expected.Width(); ++x) pixels.push_back(expected.Pixel(x, y));
        return pixels;
    }

    // What loading a file of these samples at `rate` leaves: the view, the recording
    // and the working copy in three blocks, the view reading from memory, Mode 7.
    void LoadSamples(const std::vector<std::int16_t>& samples, std::int32_t rate) {
        if (program.Mode == OperatingMode::ScopeRunning) program.Form.StartOscBtn.Click();
        const std::span<const std::uint8_t> bytes{
            reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size() * 2};
        program.ShowData.Reset();
        program.ShowData = SampleBlock::CopyOf(bytes);
        program.SampleRate = rate;
        program.RecordedData = SampleBlock::CopyOf(program.ShowData.Bytes());
        program.RecordedBytes = static_cast<std::uint32_t>(bytes.size());
        program.RecordedSeconds = static_cast<double>(bytes.size()) / (2.0 * rate);
        SetUpPlaybackFormat(program.Audio, rate, program.RecordedSeconds, program.Audio.LastResult);
        program.ShowFromMemory = true;
        program.RecordingCopy = SampleBlock::CopyOf(program.RecordedData.Bytes());
        program.RecordingCopyBytes = static_cast<std::int32_t>(bytes.size());
        program.Mode = OperatingMode::IdleWithRecording;
        UpdateControlPanel(program);
    }

    MemorySurface surface{626, 396};
};
