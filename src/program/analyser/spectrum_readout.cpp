/*
 * Puts the spectrum's settings and measured figures into words for the view to draw.
 * SpectrumReadoutLines adds the marker and the distortion figures only where the analysis holds
 * them, so its result ranges from no line to seven, and a caller has to cope with a count that
 * changes from frame to frame.
 */
#include "program/analyser/spectrum_readout.h"

#include "analysis/window.h"
#include "program/analyser/spectrum_plot.h"
#include "program/shell/program.h"
#include "support/fixed_text.h"

std::string SpectrumSettingsLine(const Program& program, const SpectrumAnalysis& analysis) {
    const SpectrumValues& values = program.SpectrumView;
    std::string line = std::to_string(program.FftSize) + " pt  " +
                       std::string(WindowName(program.FftWindow));
    // With averaging off neither branch applies and the line says nothing about it.
    if (values.Averaging == AveragingKind::Exponential) {
        line += "  exp avg " + std::to_string(values.AverageCount);
    } else if (values.Averaging == AveragingKind::Linear) {
        line += "  mean of " + std::to_string(values.AverageCount);
    }
    if (values.PeakHoldOn) line += "  peak hold";
    if (analysis.Recorded) line += "  recording";
    return line;
}

std::vector<std::string> SpectrumReadoutLines(const SpectrumAnalysis& analysis,
                                              const LevelUnit& unit) {
    std::vector<std::string> lines;
    if (!analysis.Valid) return lines;
    // Levels are kept in dBFS and moved to the shown unit by its offset. THD, SNR and SINAD below
    // are ratios, which an offset common to both levels leaves unchanged, so they are printed
    // without it.
    const auto level = [&unit](double dbfs) {
        return FixedText(dbfs + unit.OffsetDb, 2) + " " + unit.Name;
    };
    if (analysis.Peak) {
        lines.push_back("Marker " + FixedText(analysis.Peak->Hertz, 2) + " Hz  " +
                        level(analysis.Peak->LevelDbfs));
    }
    // Without a sine there is nothing to relate harmonics or noise to; the marker line, if there
    // was a peak, is still returned.
    if (!analysis.Distortion) {
        lines.push_back("No sine in " + FrequencyLabel(DistortionBandLowHertz) + " - " +
                        FrequencyLabel(DistortionBandHighHertz));
        return lines;
    }
    const SineDistortion& d = *analysis.Distortion;
    lines.push_back("Fundamental " + FixedText(d.FundamentalHertz, 2) + " Hz  " +
                    level(d.FundamentalDbfs));
    // Harmonics no stronger than the noise under them leave nothing to measure.
    lines.push_back(d.ThdPercent > 0.0
                        ? "THD " + FixedText(d.ThdPercent, 3) + " %  " + FixedText(d.ThdDb, 2) + " dB"
                        : std::string("THD below the noise"));
    lines.push_back("THD+N " + FixedText(d.ThdNoisePercent, 3) + " %  " +
                    FixedText(d.ThdNoiseDb, 2) + " dB");
    lines.push_back("SNR " + FixedText(d.SnrDb, 2) + " dB");
    lines.push_back("SINAD " + FixedText(d.SinadDb, 2) + " dB");
    lines.push_back("Noise floor " + level(d.NoiseFloorDbPerBin) + "/bin");
    return lines;
}
