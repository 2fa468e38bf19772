/*
 * Describes how each setting of the analyser views is turned into text and back. Every row of the
 * table holds a key, a function that reads the Program's value as text and a function that applies
 * a stored text, returning false when it cannot be used. The rows do no storing themselves:
 * kept_settings.cpp joins them to its own table and walks both together.
 */
#include "program/shell/kept_analyser_settings.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "analysis/fft_plan_cache.h"
#include "analysis/spectrogram_columns.h"
#include "analysis/window.h"
#include "program/analyser/spectrum_controls.h"
#include "program/shell/program.h"
#include "program/shell/setting_texts.h"

namespace {

// The same words serve for writing and for reading back, so changing one makes a value stored
// under the old word unusable.
const char* ViewText(ViewKind view) {
    switch (view) {
        case ViewKind::Spectrum:
            return "spectrum";
        case ViewKind::Spectrogram:
            return "spectrogram";
        case ViewKind::Scope:
            break;
    }
    return "scope";
}

// A new kind needs a case here and a place in the list its row tries; without the case it would be
// stored as "off".
const char* AveragingText(AveragingKind averaging) {
    switch (averaging) {
        case AveragingKind::Exponential:
            return "exponential";
        case AveragingKind::Linear:
            return "linear";
        case AveragingKind::Off:
            break;
    }
    return "off";
}

// Takes the number when it is one of `offered`, which are exact in binary.
template <typename Offered, typename Value>
bool ApplyOffered(const Offered& offered, const std::string& text, Value& value) {
    double number = 0.0;
    if (!ParseNumber(text, number)) return false;
    // Comparing with == is enough because the offered values are exact; a number between two of
    // them is refused and not rounded to the nearest.
    const auto found = std::find(std::begin(offered), std::end(offered), number);
    if (found == std::end(offered)) return false;
    value = static_cast<Value>(*found);
    return true;
}

const std::vector<KeptSetting> Table = {
    {"analyser/view", [](const Program& p) { return std::string(ViewText(p.View)); },
     [](Program& p, const std::string& text) {
         // The stored word is compared with the text of each view in turn, in exact letter case.
         for (const ViewKind view : {ViewKind::Scope, ViewKind::Spectrum, ViewKind::Spectrogram}) {
             if (text != ViewText(view)) continue;
             p.View = view;
             return true;
         }
         return false;
     }},
    {"analyser/fftSize", [](const Program& p) { return std::to_string(p.FftSize); },
     [](Program& p, const std::string& text) {
         std::int64_t size = 0;
         // The upper limit is tested on the 64-bit number before it is narrowed: 4294968320 would
         // otherwise turn into 1024 in 32 bits.
         if (!ParseInteger(text, size) || size > MaxFftSize || !IsFftSize(static_cast<int>(size))) {
             return false;
         }
         p.FftSize = static_cast<std::int32_t>(size);
         return true;
     }},
    {"analyser/window", [](const Program& p) { return std::string(WindowName(p.FftWindow)); },
     [](Program& p, const std::string& text) {
         // The kinds and their names both come from the window code, so this row keeps no list of
         // its own.
         for (const WindowKind kind : AllWindowKinds) {
             if (text != WindowName(kind)) continue;
             p.FftWindow = kind;
             return true;
         }
         return false;
     }},
    {"analyser/logFrequency", [](const Program& p) { return BoolText(p.LogFrequency); },
     [](Program& p, const std::string& text) { return ParseBool(text, p.LogFrequency); }},
    {"analyser/rangeDb", [](const Program& p) { return NumberText(p.RangeDb); },
     [](Program& p, const std::string& text) { return ApplyOffered(LevelRanges, text, p.RangeDb); }},
    {"analyser/averaging",
     [](const Program& p) { return std::string(AveragingText(p.SpectrumView.Averaging)); },
     [](Program& p, const std::string& text) {
         for (const AveragingKind averaging :
              {AveragingKind::Off, AveragingKind::Exponential, AveragingKind::Linear}) {
             if (text != AveragingText(averaging)) continue;
             p.SpectrumView.Averaging = averaging;
             return true;
         }
         return false;
     }},
    {"analyser/averageCount",
     [](const Program& p) { return std::to_string(p.SpectrumView.AverageCount); },
     [](Program& p, const std::string& text) {
         return ApplyOffered(AverageCounts, text, p.SpectrumView.AverageCount);
     }},
    {"analyser/peakHold", [](const Program& p) { return BoolText(p.SpectrumView.PeakHoldOn); },
     [](Program& p, const std::string& text) {
         return ParseBool(text, p.SpectrumView.PeakHoldOn);
     }},
    {"analyser/overlap", [](const Program& p) { return NumberText(p.SpectrogramOverlap); },
     [](Program& p, const std::string& text) {
         return ApplyOffered(SpectrogramOverlaps, text, p.SpectrogramOverlap);
     }},
};

}  // namespace

// The table is built during static initialisation, whose order between source files is not fixed,
// so this must not be called from another file's static initialiser.
const std::vector<KeptSetting>& AnalyserKeptSettings() {
    return Table;
}
