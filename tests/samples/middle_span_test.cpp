// Marks from clicks in the recorded view, and the marked span that Save Middle and
// Play Middle take from the working copy.

#include "samples/middle_span.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

// The expected mark is the scroll position divided by 2 plus the pixels from the trace's start
// times SamplesPerPixel, with bit 31 cleared. At X 40 on the first view that is 1000 / 2 + (40 -
// 31) * 5 = 545.
TEST(MarkFromPaintBoxX, SampleUnderTheClick) {
    // 626 - 563 leaves a margin of 31 pixels left of the trace.
    const MarkView page{1000, 2, 626, 563, 5};
    MarkView start = page;
    start.ScrollPosition = 0;
    MarkView odd = page;
    // 1001 / 2 is 500.5; the half sample must not push the mark up to 501.
    odd.ScrollPosition = 1001;
    odd.SamplesPerPixel = 1;
    MarkView narrow = page;  // margin (562 - 565) div 2 = -1, not -2
    narrow.ClipWidth = 562;
    narrow.TraceWidth = 565;
    narrow.SamplesPerPixel = 1;
    // The scroll position is 2^32, so the trace starts at sample 2^31. Clearing bit 31 leaves just
    // the 7 pixels added.
    MarkView far = page;
    far.ScrollPosition = 2 * (std::int64_t{1} << 31);
    far.SamplesPerPixel = 1;

    struct Case {
        const char* Name;
        MarkView View;
        std::int32_t X;
        std::uint32_t Mark;
    };
    // With no scroll, X 0 gives -31 * 5 = -155. In 32 bits that is 2^32 - 155, and without bit 31
    // it is 2^31 - 155: a huge mark, not a negative one.
    const std::vector<Case> cases = {
        {"trace start", page, 31, 500},
        {"inside the trace", page, 40, 545},
        {"last pixel", page, 31 + 562, 500 + 562 * 5},
        {"left of the trace, scrolled", page, 0, 345},
        {"left of the trace at the start", start, 0, (1U << 31) - 155},
        {"half a sample of scroll", odd, 31, 500},
        {"margin divides toward zero", narrow, 0, 501},
        {"bit 31 cleared", far, 31 + 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(MarkFromPaintBoxX(c.View, c.X), c.Mark);
    }
}

// E is exclusive: marks 2 and 5 take samples 2, 3 and 4, which is 6 bytes from offset 4. E may
// therefore equal the sample count.
TEST(MiddleSpan, SaveAndPlayTakeTheMarkedBytesOfTheCopyWhenTheyFit) {
    const SampleBlock copy = SampleBlock::Zeroed(20);  // samples 0 .. 9
    const SampleBlock shortCopy = SampleBlock::Zeroed(12);

    struct Span {
        std::size_t Offset;
        std::size_t Bytes;
    };
    struct Case {
        const char* Name;
        const SampleBlock* Copy;
        std::int64_t B;
        std::int64_t E;
        std::int64_t RecordedBytes;
        // An empty span and nullopt differ: equal marks give Save a span of 0 bytes, but Play
        // nothing.
        std::optional<Span> Save;
        std::optional<Span> Play;
    };
    const SampleBlock none;
    // The end must fit both RecordedBytes and the copy. In the last case 2 * 0x7FFFFFFF is still
    // below RecordedBytes, so only the copy's 20 bytes rule it out.
    const std::vector<Case> cases = {
        {"inside", &copy, 2, 5, 20, Span{4, 6}, Span{4, 6}},
        {"whole recording", &copy, 0, 10, 20, Span{0, 20}, Span{0, 20}},
        {"equal marks", &copy, 3, 3, 20, Span{6, 0}, std::nullopt},
        {"E before B", &copy, 5, 2, 20, std::nullopt, std::nullopt},
        {"E past the recording", &copy, 2, 11, 20, std::nullopt, std::nullopt},
        {"E past a shorter recording", &copy, 2, 7, 12, std::nullopt, std::nullopt},
        {"E past a shorter copy", &shortCopy, 2, 7, 20, std::nullopt, std::nullopt},
        {"E at the end of a shorter copy", &shortCopy, 2, 6, 20, Span{4, 8}, Span{4, 8}},
        {"no recording", &copy, 0, 1, 0, std::nullopt, std::nullopt},
        {"no copy", &none, 0, 0, 20, std::nullopt, std::nullopt},
        {"negative mark", &copy, -1, 2, 20, std::nullopt, std::nullopt},
        {"marks of clicks left of the trace", &copy, 0x7FFF'FFFD, 0x7FFF'FFFF, 0xFFFF'FFFF,
         std::nullopt, std::nullopt},
    };
    const auto check = [](const char* what, const SampleBlock& block,
                          const std::optional<std::span<std::uint8_t>>& got,
                          const std::optional<Span>& want) {
        SCOPED_TRACE(what);
        // A failure here leaves only the lambda, so Play is still checked after Save fails.
        ASSERT_EQ(got.has_value(), want.has_value());
        if (!want) return;
        // Comparing addresses shows that the span points into the block itself, not at duplicated
        // bytes.
        EXPECT_EQ(got->data(), block.Data() + want->Offset);
        EXPECT_EQ(got->size(), want->Bytes);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        check("save", *c.Copy, SaveMiddleSpan(*c.Copy, c.B, c.E, c.RecordedBytes), c.Save);
        check("play", *c.Copy, PlayMiddleSpan(*c.Copy, c.B, c.E, c.RecordedBytes), c.Play);
    }
}

}  // namespace
