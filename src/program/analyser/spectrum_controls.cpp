/*
 * The click functions change settings in Program and compute no spectrum; the analysis and the
 * spectrogram find the change when they next run. A stepper finds the present value's place in its
 * list, takes the one after it and wraps at the end. The captions are built from the same fields,
 * so they show a click at once.
 */
#include "program/analyser/spectrum_controls.h"

#include <algorithm>

#include "analysis/fft_plan_cache.h"
#include "program/analyser/spectrum_analysis.h"
#include "program/shell/program.h"

void CycleFftSize(Program& program) {
    // An unsupported size counts as the largest, so the next one is the smallest: 5000 becomes
    // 1024.
    const int size = IsFftSize(program.FftSize) ? program.FftSize : MaxFftSize;
    program.FftSize = size >= MaxFftSize ? MinFftSize : size * 2;
}

void CycleFftWindow(Program& program) {
    const auto* at = std::find(std::begin(AllWindowKinds), std::end(AllWindowKinds),
                               program.FftWindow);
    const auto count = static_cast<std::size_t>(std::end(AllWindowKinds) - std::begin(AllWindowKinds));
    const auto index = static_cast<std::size_t>(at - std::begin(AllWindowKinds));
    // From the last of four kinds the index goes (3 + 1) % 4 = 0, back to the first.
    program.FftWindow = AllWindowKinds[(index + 1) % count];
}

void ToggleLogFrequency(Program& program) {
    program.LogFrequency = !program.LogFrequency;
}

void CycleLevelRange(Program& program) {
    // Finds the first range above the present one, which needs the list in rising order. A value
    // between two entries moves up to the next, 90 to 100, and 160 or more goes back to 60.
    const auto* next = std::upper_bound(LevelRanges.begin(), LevelRanges.end(), program.RangeDb);
    program.RangeDb = next == LevelRanges.end() ? LevelRanges.front() : *next;
}

void CycleAveraging(Program& program) {
    SpectrumValues& values = program.SpectrumView;
    const auto* at = std::find(AverageCounts.begin(), AverageCounts.end(), values.AverageCount);
    // A count not in the list is treated as the last, so at + 1 is read only where an entry
    // follows.
    const bool last = at == AverageCounts.end() || at + 1 == AverageCounts.end();
    switch (values.Averaging) {
        case AveragingKind::Off:
            values.Averaging = AveragingKind::Exponential;
            values.AverageCount = AverageCounts.front();
            break;
        case AveragingKind::Exponential:
            if (last) {
                values.Averaging = AveragingKind::Linear;
                values.AverageCount = AverageCounts.front();
            } else {
                values.AverageCount = *(at + 1);
            }
            break;
        case AveragingKind::Linear:
            if (last) {
                // AverageCount keeps its value when averaging goes off; the next click sets it to
                // 4 again.
                values.Averaging = AveragingKind::Off;
            } else {
                values.AverageCount = *(at + 1);
            }
            break;
    }
}

void TogglePeakHold(Program& program) {
    program.SpectrumView.PeakHoldOn = !program.SpectrumView.PeakHoldOn;
    // Cleared on both turns, so a hold switched on starts from the present spectrum and not from
    // old peaks.
    ResetSpectrumPeakHold(program);
}

void ResetPeakHoldClick(Program& program) {
    ResetSpectrumPeakHold(program);
}

bool AnalyserViewShown(const Program& program) {
    return program.View != ViewKind::Scope;
}

std::string ViewCaption(const Program& program) {
    switch (program.View) {
        case ViewKind::Spectrum:
            return "View: spectrum";
        case ViewKind::Spectrogram:
            return "View: spectrogram";
        case ViewKind::Scope:
            break;
    }
    return "View: scope";
}

std::string FftSizeCaption(const Program& program) {
    return std::to_string(program.FftSize) + " pt";
}

std::string FftWindowCaption(const Program& program) {
    return std::string(WindowName(program.FftWindow));
}

std::string FrequencyAxisCaption(const Program& program) {
    return program.LogFrequency ? "Log Hz" : "Lin Hz";
}

std::string LevelRangeCaption(const Program& program) {
    // The cast drops any fraction; the offered ranges have none.
    return std::to_string(static_cast<int>(program.RangeDb)) + " dB";
}

std::string AveragingCaption(const Program& program) {
    const SpectrumValues& values = program.SpectrumView;
    switch (values.Averaging) {
        case AveragingKind::Exponential:
            return "Exp " + std::to_string(values.AverageCount);
        case AveragingKind::Linear:
            return "Mean " + std::to_string(values.AverageCount);
        case AveragingKind::Off:
            break;
    }
    return "Avg off";
}

std::string PeakHoldCaption(const Program& program) {
    return program.SpectrumView.PeakHoldOn ? "Hold on" : "Hold off";
}
