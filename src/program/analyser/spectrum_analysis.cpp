/*
 * UpdateSpectrumAnalysis gathers the samples, compares settings and input with those of its last
 * call and does only the work the differences ask for. The result lives in the program's
 * SpectrumValues and comes back by reference, so a later call rewrites it. A spectrum is averaged
 * before it reaches the peak hold, so hold, peak and distortion are taken of what is shown.
 */
#include "program/analyser/spectrum_analysis.h"

#include <algorithm>

#include "program/analyser/spectrum_input.h"
#include "program/shell/program.h"

namespace {

void RestartAveraging(SpectrumValues& values) {
    const int count = std::max(values.AverageCount, 1);
    values.Exponential = ExponentialAverage(count);
    values.Linear = LinearAverage(count);
    values.Hold.Reset();
}

std::span<const double> Averaged(SpectrumValues& values, std::span<const double> amplitude) {
    switch (values.Averaging) {
        case AveragingKind::Exponential:
            return values.Exponential.Add(amplitude);
        case AveragingKind::Linear:
            return values.Linear.Add(amplitude);
        case AveragingKind::Off:
            break;
    }
    return amplitude;
}

}  // namespace

const SpectrumAnalysis& UpdateSpectrumAnalysis(Program& program) {
    SpectrumValues& values = program.SpectrumView;
    const int size = IsFftSize(program.FftSize) ? program.FftSize : 8192;
    SpectrumInput input;
    if (!GatherSpectrumInput(program, size, input)) {
        values.Last.Valid = false;
        return values.Last;
    }
    // Whether the view is recorded belongs to the settings, so an average never mixes live sound
    // with a recording.
    const SpectrumSettingsKey settings{size, program.FftWindow, values.Averaging,
                                       values.AverageCount, input.Rate, input.Key.Recorded};
    const bool settingsChanged = values.AnalysedSettings != settings;
    if (settingsChanged) RestartAveraging(values);
    if (!settingsChanged && values.AnalysedInput == input.Key && !values.HoldResetPending &&
        values.Last.Valid) {
        return values.Last;
    }
    // A hold reset alone does not count as new input: the spectrum shown is kept, and the averages
    // do not take it twice.
    const bool newInput = settingsChanged || values.AnalysedInput != input.Key;
    values.AnalysedSettings = settings;
    values.AnalysedInput = input.Key;

    SpectrumAnalysis& last = values.Last;
    if (newInput) {
        Spectrum spectrum =
            ComputeSpectrum(*values.Plans, input.Samples, input.Rate, size, program.FftWindow);
        const std::span<const double> averaged = Averaged(values, spectrum.Amplitude);
        // With averaging off the span is the spectrum's own memory, and assigning a vector from
        // its own range is not allowed.
        if (averaged.data() != spectrum.Amplitude.data()) {
            spectrum.Amplitude.assign(averaged.begin(), averaged.end());
        }
        last.Shown = std::move(spectrum);
    }
    if (values.HoldResetPending) {
        values.Hold.Reset();
        values.HoldResetPending = false;
    }
    if (values.PeakHoldOn) {
        const std::span<const double> held = values.Hold.Add(last.Shown.Amplitude);
        last.Held.assign(held.begin(), held.end());
    } else {
        last.Held.clear();
    }
    last.Peak = FindHighestPeak(last.Shown);
    last.Distortion = MeasureSineDistortion(last.Shown);
    last.Recorded = input.Key.Recorded;
    last.Valid = true;
    return last;
}

void ResetSpectrumPeakHold(Program& program) {
    program.SpectrumView.Hold.Reset();
    // The flag takes the next update past its early return, so the hold is rebuilt even when no
    // new samples came.
    program.SpectrumView.HoldResetPending = true;
}
