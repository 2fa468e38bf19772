// Marks on a recording: the sample under a click in the recorded view, and the
// marked middle span that Save Middle writes and Play Middle plays.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "samples/sample_block.h"

// What the recorded view shows, as far as a click position needs it.
struct MarkView {
    std::int64_t ScrollPosition = 0;  // byte offset of the first sample on screen
    std::int32_t BlockAlign = 2;      // bytes per sample of the capture format
    std::int32_t ClipWidth = 0;       // width of the drawing area inside the paint box
    std::int32_t TraceWidth = 0;      // width of the trace, centred in the drawing area
    std::int32_t SamplesPerPixel = 1;
};

// The sample index under x, a position inside the paint box:
// first + Round((x - margin) / (1 / SamplesPerPixel)), with first = ScrollPosition div
// BlockAlign and margin = (ClipWidth - TraceWidth) div 2, the trace's left offset.
// Bit 31 of the result is cleared, so a click left of the trace while the view shows
// the start of the recording gives 2^31 minus a little, beyond any recording.
std::uint32_t MarkFromPaintBoxX(const MarkView& view, std::int32_t x);

// The bytes of the working copy between the marks B and E, for Save Middle: valid
// when there is a copy, B <= E and 2E fits both RecordedBytes and the copy's size;
// then the 2 (E - B) bytes from byte 2B (empty for equal marks). No value otherwise.
std::optional<std::span<std::uint8_t>> SaveMiddleSpan(const SampleBlock& copy,
                                                      std::int64_t markBegin, std::int64_t markEnd,
                                                      std::int64_t recordedBytes);

// The same span for Play Middle, which also needs B < E.
std::optional<std::span<std::uint8_t>> PlayMiddleSpan(const SampleBlock& copy,
                                                      std::int64_t markBegin, std::int64_t markEnd,
                                                      std::int64_t recordedBytes);
