// The spectrum view's own settings and state: averaging, peak hold, the ring of
// the newest captured samples and the last analysis, kept between frames so a
// frame with no new samples draws the last one again without a transform.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/fft_plan_cache.h"
#include "analysis/peak_marker.h"
#include "analysis/sine_distortion.h"
#include "analysis/spectrum.h"
#include "analysis/spectrum_averaging.h"
#include "drawing/bm_fast.h"
#include "program/measure/text_strip.h"

enum class AveragingKind { Off, Exponential, Linear };

// The spectrum shown: averaged, with its peak hold, marker and distortion figures.
struct SpectrumAnalysis {
    bool Valid = false;
    bool Recorded = false;  // of the recorded view's page, not the live capture
    Spectrum Shown;         // amplitudes after averaging
    std::vector<double> Held;  // the peak hold's amplitudes; empty while it is off
    std::optional<SpectrumPeak> Peak;
    std::optional<SineDistortion> Distortion;
};

// What an analysis was made of; the same input and settings give the same picture.
struct SpectrumInputKey {
    bool Recorded = false;
    std::uint64_t Position = 0;  // samples fed so far, or the page's first byte
    std::int64_t Length = 0;     // the recording's bytes in the recorded view
    double Rate = 0.0;
    bool operator==(const SpectrumInputKey&) const = default;
};

// The settings that restart averaging and peak hold when they change.
struct SpectrumSettingsKey {
    int Size = 0;
    WindowKind Window = WindowKind::Hann;
    AveragingKind Averaging = AveragingKind::Off;
    int AverageCount = 0;
    double Rate = 0.0;
    bool Recorded = false;
    bool operator==(const SpectrumSettingsKey&) const = default;
};

// What the grid's picture depends on.
struct SpectrumGridKey {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    double HighHertz = 0.0;
    bool Log = false;
    double TopDb = 0.0;
    double RangeDb = 0.0;
    std::string Unit;
    bool operator==(const SpectrumGridKey&) const = default;
};

struct SpectrumValues {
    AveragingKind Averaging = AveragingKind::Off;
    int AverageCount = 8;  // spectra averaged: 4, 8, 16 or 32
    bool PeakHoldOn = false;

    // The newest MaxFftSize captured samples, oldest overwritten first.
    std::vector<std::int16_t> Ring = std::vector<std::int16_t>(MaxFftSize, 0);
    std::size_t RingNext = 0;
    std::uint64_t Fed = 0;

    std::shared_ptr<FftPlanCache> Plans = std::make_shared<FftPlanCache>();
    ExponentialAverage Exponential{8};
    LinearAverage Linear{8};
    PeakHold Hold;
    std::optional<SpectrumInputKey> AnalysedInput;
    std::optional<SpectrumSettingsKey> AnalysedSettings;
    bool HoldResetPending = false;
    SpectrumAnalysis Last;

    // The grid with its labels, drawn again only when its key changes.
    BMFast Grid;
    std::optional<SpectrumGridKey> GridKey;
    // The settings line and the readout, rendered once per text and refreshed four
    // times a second (the readout's interval), so that they stay readable.
    TextStrip SettingsStrip;
    std::vector<TextStrip> ReadoutStrips;
    std::uint32_t ReadoutTick = 0;
};
