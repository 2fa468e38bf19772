/*
 * Routes work by program.View: cycling moves it on, and composing a frame calls the one view it
 * names, of which only the scope is handed the screen's samples.
 */
#include "program/analyser/analyser_view.h"

#include "program/analyser/spectrogram_view.h"
#include "program/analyser/spectrum_view.h"
#include "program/scope/xy_plot.h"
#include "program/shell/program.h"

void CycleView(Program& program) {
    switch (program.View) {
        case ViewKind::Scope:
            program.View = ViewKind::Spectrum;
            break;
        case ViewKind::Spectrum:
            program.View = ViewKind::Spectrogram;
            break;
        case ViewKind::Spectrogram:
            program.View = ViewKind::Scope;
            break;
    }
}

// View is not consulted here: the spectrum and the spectrogram are both handed the same samples,
// in the same order, while either or both are hidden.
void FeedAnalyser(Program& program, const std::int16_t* samples, std::size_t count) {
    FeedSpectrum(program, samples, count);
    FeedSpectrogram(program, samples, count);
}

void ComposeViewFrame(Program& program, const std::int16_t* samples,
                      std::int32_t samplesPerPixel) {
    switch (program.View) {
        case ViewKind::Scope:
            ComposeScopeFrame(program, samples, samplesPerPixel);
            break;
        case ViewKind::Spectrum:
            ComposeSpectrumFrame(program);
            break;
        case ViewKind::Spectrogram:
            ComposeSpectrogramFrame(program);
            break;
    }
}
