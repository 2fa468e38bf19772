/*
 * Turns a click into a sample index, and a pair of marks into a view of the bytes between them.
 * Save and Play share one check and differ only in whether equal marks pass. The returned span
 * owns nothing, so a handle to the block must outlive its use.
 */
#include "samples/middle_span.h"

#include <cmath>
#include <cstddef>

std::uint32_t MarkFromPaintBoxX(const MarkView& view, std::int32_t x) {
    const std::int64_t first = view.BlockAlign > 0 ? view.ScrollPosition / view.BlockAlign : 0;
    const std::int32_t margin = (view.ClipWidth - view.TraceWidth) / 2;
    const double px = static_cast<double>(x) - margin;
    const double step = 1.0 / view.SamplesPerPixel;
    // With 1000 samples scrolled off, margin 50 and 4 samples per pixel, x = 60 gives 1000 + 10 /
    // 0.25 = 1040.
    const std::int64_t mark = first + static_cast<std::int64_t>(std::nearbyint(px / step));
    return static_cast<std::uint32_t>(mark) & 0x7FFF'FFFFU;
}

namespace {

constexpr auto SampleBytes = static_cast<std::int64_t>(SampleBlock::SampleBytes);

std::optional<std::span<std::uint8_t>> MiddleSpan(const SampleBlock& copy, std::int64_t b,
                                                  std::int64_t e, std::int64_t recordedBytes,
                                                  bool emptyAllowed) {
    if (!copy || b < 0 || e < b || (e == b && !emptyAllowed)) return std::nullopt;
    // As 0 <= b <= e holds here, bounding the end bounds the start too: marks 100 and 150 need 300
    // bytes and yield 100 bytes from byte 200.
    const std::int64_t endByte = SampleBytes * e;
    if (endByte > recordedBytes || endByte > static_cast<std::int64_t>(copy.ByteSize())) {
        return std::nullopt;
    }
    return copy.Bytes().subspan(std::size_t(SampleBytes * b), std::size_t(SampleBytes * (e - b)));
}

}  // namespace

std::optional<std::span<std::uint8_t>> SaveMiddleSpan(const SampleBlock& copy,
                                                      std::int64_t markBegin, std::int64_t markEnd,
                                                      std::int64_t recordedBytes) {
    return MiddleSpan(copy, markBegin, markEnd, recordedBytes, true);
}

std::optional<std::span<std::uint8_t>> PlayMiddleSpan(const SampleBlock& copy,
                                                      std::int64_t markBegin, std::int64_t markEnd,
                                                      std::int64_t recordedBytes) {
    return MiddleSpan(copy, markBegin, markEnd, recordedBytes, false);
}
