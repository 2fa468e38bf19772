#include "program/analyser/spectrogram_view.h"

#include "program/shell/program.h"

void FeedSpectrogram(Program&, const std::int16_t*, std::size_t) {}

void ComposeSpectrogramFrame(Program&) {}
