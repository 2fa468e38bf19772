// The running program on the virtual devices with the analyser's spectrum view
// shown: tones made here as looped captures, and the view's last analysis.
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

#include "program/analyser/analyser_view.h"
#include "program/recorder_fixture.h"

struct TestTone {
    double Hertz = 1000.0;
    double Amplitude = 0.5;  // full scale 1.0 (32,768)
};

// `count` samples of a sum of sines at `rate`, rounded to 16 bits.
inline std::vector<std::int16_t> ToneSamples(const std::vector<TestTone>& tones, double rate,
                                             std::size_t count, std::size_t first = 0) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t n = 0; n < count; ++n) {
        double value = 0.0;
        for (const TestTone& tone : tones) {
            value += tone.Amplitude *
                     std::sin(2 * std::numbers::pi * tone.Hertz * static_cast<double>(n + first) / rate);
        }
        samples[n] = static_cast<std::int16_t>(std::lrint(std::clamp(value * 32768.0, -32768.0, 32767.0)));
    }
    return samples;
}

inline double DbOf(double amplitude) {
    return 20 * std::log10(amplitude);
}

class AnalyserFixture : public RecorderFixture {
  protected:
    // The capture plays these samples in a loop; a whole number of periods of each
    // tone keeps the loop seamless.
    void Capture(const std::vector<std::int16_t>& loop) {
        VirtualSignal signal;
        signal.kind = VirtualSignal::Kind::WavFile;
        signal.wavSamples = loop;
        sound.SetSignal(signal);
    }
    void ShowSpectrum() {
        while (program.View != ViewKind::Spectrum) CycleView(program);
    }
    // Ticks until the ring holds `samples` samples of the capture taken after now.
    void CaptureAtLeast(int samples) {
        const std::uint64_t until = program.SpectrumView.Fed + static_cast<std::uint64_t>(samples);
        for (int i = 0; i < 1000 && program.SpectrumView.Fed < until; ++i) Tick(20);
        ASSERT_GE(program.SpectrumView.Fed, until);
    }
    const SpectrumAnalysis& Last() const { return program.SpectrumView.Last; }

    // The number of pixels of the frame in `colour`.
    int PixelsOf(TColor colour) const {
        const BMFast& frame = *program.Drawing.DrawBitmap;
        int count = 0;
        for (int y = 0; y < frame.Height; ++y)
            for (int x = 0; x < frame.Width; ++x) count += frame.GetPixel(x, y) == colour;
        return count;
    }
};
