#include "program/fourier/fourier_view.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numbers>

#include "program/shell/program.h"

namespace {

constexpr std::int32_t AmplitudeCap = 32000;

std::int16_t SaturatedInt16(std::int32_t value) {
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(
        value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

// The spectrum value of harmonic j for kinds 1..3. Coefficient x 100 saturates at the
// 16-bit limits so that a loud harmonic stays on its own side of the centre line.
std::int16_t SpectrumValue(FourierKind kind, const CoefficientPair& pair) {
    switch (kind) {
        case FourierKind::SineSpectrum:
            return SaturatedInt16(pair.SinCoef * 100);
        case FourierKind::CosineSpectrum:
            return SaturatedInt16(pair.CosCoef * 100);
        default: {
            const double s = std::abs(static_cast<double>(pair.SinCoef));
            const double c = std::abs(static_cast<double>(pair.CosCoef));
            double m = s * s + c * c;
            if (m > 0) m = std::sqrt(m);
            const auto v = static_cast<std::int32_t>(std::lrint(10 * m));
            return static_cast<std::int16_t>(std::min(v, AmplitudeCap));
        }
    }
}

// Transforms the screen's samples (the first TableRowLength of more) and returns the
// engine holding the result; null, with nothing changed, when there are no samples or
// the engine cannot be had.
CscEngine* AnalyseScreen(Program& program) {
    const std::int32_t n = program.SampleCount;
    const auto used = static_cast<std::size_t>(std::min(n, CscEngine::TableRowLength));
    if (n <= 0 || program.ScopeBuffer.ByteSize() / 2 < used) return nullptr;
    CscEngine* engine = FourierEngine(program);
    if (engine == nullptr) return nullptr;
    engine->BuildSinCosTable(n);
    engine->AnalyseBlock(program.ScopeBuffer.Samples(), n);
    return engine;
}

}  // namespace

CscEngine* FourierEngine(Program& program) {
    if (!program.Csc) {
        try {
            program.Csc = std::make_unique<CscEngine>();
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    return program.Csc.get();
}

void ToggleFourierView(Program& program, std::int32_t kind) {
    if (kind < 0 || kind > 3) return;
    const auto fourierKind = static_cast<FourierKind>(kind);
    if (fourierKind == FourierKind::FourierCurve) {
        // The Hz labels belong to the overlay that is shown and differ between the
        // curve and the spectra, so the grid is drawn again whenever the curve comes
        // or goes: labels left from a spectrum would name wrong frequencies.
        if (program.OverlayTrace != nullptr) {
            program.OverlayTrace = nullptr;
            program.GridDirty = true;
            return;
        }
        CscEngine* engine = AnalyseScreen(program);
        if (engine == nullptr) return;
        engine->SynthesiseBlock();
        program.OverlayTrace = engine->SynthBuffer().data();
        program.OverlayBlockLength = engine->BlockLength();
        program.SpectrumKind = kind;
        program.GridDirty = true;
        return;
    }

    if (program.OverlayTrace != nullptr) {
        program.OverlayTrace = nullptr;
    } else {
        CscEngine* engine = AnalyseScreen(program);
        if (engine == nullptr) return;
        const std::span<std::int16_t, CscEngine::SynthBufferLength> out = engine->SynthBuffer();
        const auto cleared =
            std::min<std::size_t>(static_cast<std::size_t>(program.SampleCount), out.size());
        std::fill_n(out.begin(), cleared, std::int16_t{0});
        for (int j = 1; j <= engine->HarmonicCount(); ++j) {
            out[static_cast<std::size_t>(j)] =
                SpectrumValue(fourierKind, engine->Coefficients()[static_cast<std::size_t>(j)]);
        }
        program.OverlayTrace = out.data();
        program.OverlayBlockLength = engine->BlockLength();
    }
    program.GridDirty = true;
    program.SpectrumKind = kind;
}

bool FourierViewApplies(const Program& program) {
    return program.Mode == OperatingMode::ScopeRunning ||
           program.Mode == OperatingMode::ShowingRecording ||
           program.Mode == OperatingMode::ScopeStopped;
}

void FSButtonClick(Program& program) {
    if (FourierViewApplies(program))
        ToggleFourierView(program, static_cast<std::int32_t>(FourierKind::AmplitudeSpectrum));
}

void FCurveButtonClick(Program& program) {
    if (FourierViewApplies(program))
        ToggleFourierView(program, static_cast<std::int32_t>(FourierKind::FourierCurve));
}

double OverlayLabelHertz(const Program& program, std::int64_t offset, double omega) {
    const double n = program.OverlayBlockLength;
    const double rate = program.SampleRate;
    switch (static_cast<FourierKind>(program.SpectrumKind)) {
        case FourierKind::SineSpectrum:
        case FourierKind::CosineSpectrum:
            // Harmonic j is drawn j / SamplesPerPixel pixels right of the edge, where
            // the tick j samples right of it stands.
            if (n > 0) return offset * rate / n;
            break;
        case FourierKind::AmplitudeSpectrum:
            // Harmonic j is drawn j x FrequencyScale / 10 samples' width right of it.
            if (n > 0) return offset * 10.0 * rate / (n * program.FrequencyScale);
            break;
        default:
            break;
    }
    return offset * omega * std::numbers::pi / program.FrequencyScale;
}
