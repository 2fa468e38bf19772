// The spectrum view of the paint box.
#pragma once

#include <cstddef>
#include <cstdint>

struct Program;

// Every sample the live scope reads, in order, as it arrives.
void FeedSpectrum(Program& program, const std::int16_t* samples, std::size_t count);

// Composes the view's frame into the paint box's bitmap.
void ComposeSpectrumFrame(Program& program);
