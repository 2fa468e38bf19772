// The frame of the view shown: the scope's trace, the spectrum or the spectrogram,
// and the feed of every captured sample to the analyser views.
#pragma once

#include <cstddef>
#include <cstdint>

struct Program;

// Key V: scope -> spectrum -> spectrogram -> scope.
void CycleView(Program& program);

// Every sample the live scope reads, in order, as it arrives.
void FeedAnalyser(Program& program, const std::int16_t* samples, std::size_t count);

// Composes the frame of the view shown; the scope's from `samples` (one screen).
void ComposeViewFrame(Program& program, const std::int16_t* samples,
                      std::int32_t samplesPerPixel);
