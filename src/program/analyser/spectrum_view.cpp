#include "program/analyser/spectrum_view.h"

#include "program/shell/program.h"

void FeedSpectrum(Program&, const std::int16_t*, std::size_t) {}

void ComposeSpectrumFrame(Program&) {}
