// The shared sample block: handles share one block, the last one frees it, and memory
// that cannot be had is an answer, not an abort.

#include "samples/sample_block.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

#include "samples/middle_edit.h"

// The failing sizes below must come back as null pointers under AddressSanitizer too,
// which otherwise stops the program on a request it cannot serve.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

namespace {

std::vector<std::uint8_t> SoundBytes(std::initializer_list<std::int16_t> samples) {
    std::vector<std::uint8_t> bytes;
    for (const std::int16_t s : samples) {
        const auto u = static_cast<std::uint16_t>(s);
        bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return bytes;
}

std::vector<std::int16_t> SamplesOf(const SampleBlock& block) {
    return {block.Samples().begin(), block.Samples().end()};
}

TEST(SampleBlock, HandlesShareOneBlockAndCountItsHolders) {
    SampleBlock a = SampleBlock::Zeroed(8);
    ASSERT_TRUE(a);
    EXPECT_EQ(a.UseCount(), 1);
    EXPECT_EQ(SamplesOf(a), (std::vector<std::int16_t>{0, 0, 0, 0}));

    SampleBlock b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.UseCount(), 2);
    b.Samples()[3] = -7;
    EXPECT_EQ(a.Samples()[3], -7);

    SampleBlock moved = std::move(b);
    EXPECT_FALSE(b);  // a moved-from handle is null
    EXPECT_EQ(a.UseCount(), 2);

    SampleBlock& alias = moved;
    moved = alias;
    EXPECT_EQ(a.UseCount(), 2);

    SampleBlock other = SampleBlock::Zeroed(2);
    moved = other;  // lets go of a's block
    EXPECT_EQ(a.UseCount(), 1);
    EXPECT_EQ(other.UseCount(), 2);

    other.Reset();
    EXPECT_FALSE(other);
    EXPECT_EQ(other.ByteSize(), 0U);
    EXPECT_TRUE(other.Samples().empty());
    EXPECT_EQ(moved.UseCount(), 1);
}

TEST(SampleBlock, CopyOfHoldsItsOwnLittleEndianSamples) {
    std::vector<std::uint8_t> source = SoundBytes({1000, -3, -32768, 32767});
    source.push_back(0x55);  // an odd last byte belongs to no sample
    const SampleBlock copy = SampleBlock::CopyOf(source);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy.ByteSize(), 9U);
    source[0] = 0;
    EXPECT_EQ(SamplesOf(copy), (std::vector<std::int16_t>{1000, -3, -32768, 32767}));
    EXPECT_EQ(copy.Bytes()[8], 0x55);
}

TEST(SampleBlock, EmptyBlocksExistAndAreNotTheNullBlock) {
    for (const SampleBlock& empty : {SampleBlock::Zeroed(0), SampleBlock::CopyOf({})}) {
        EXPECT_TRUE(empty);
        EXPECT_EQ(empty.ByteSize(), 0U);
        EXPECT_TRUE(empty.Samples().empty());
    }
    EXPECT_FALSE(SampleBlock());
}

TEST(SampleBlock, MemoryThatCannotBeHadGivesTheNullBlock) {
    constexpr std::size_t Largest = std::numeric_limits<std::size_t>::max();
    for (const std::size_t bytes : {Largest, Largest - 8, std::size_t{1} << 62}) {
        SCOPED_TRACE(bytes);
        const SampleBlock block = SampleBlock::Zeroed(bytes);
        EXPECT_FALSE(block);
        EXPECT_EQ(block.ByteSize(), 0U);
        EXPECT_EQ(block.Data(), nullptr);
        EXPECT_TRUE(block.Samples().empty());
    }
}

// A block as long as the longest recording costs nothing until written.
TEST(SampleBlock, LongRecordingSizeIsZeroFilled) {
    const SampleBlock block = SampleBlock::Zeroed(228'000'000);
    ASSERT_TRUE(block);
    const std::span<std::int16_t> s = block.Samples();
    ASSERT_EQ(s.size(), 114'000'000U);
    EXPECT_EQ(s.front(), 0);
    EXPECT_EQ(s[s.size() / 2], 0);
    EXPECT_EQ(s.back(), 0);
}

// The recording's three references with the steps that once freed a block twice:
// load a file, Zero Middle, start the scope, record, stop, load another file.
TEST(SampleBlock, RecordingReferencesSurviveEditRecordAndLoad) {
    struct Recording {
        SampleBlock RecordedData;
        SampleBlock RecordingCopy;
        SampleBlock ShowData;
    } r;
    const auto load = [&r](const std::vector<std::uint8_t>& file) {
        r.ShowData.Reset();
        r.ShowData = SampleBlock::CopyOf(file);
        r.RecordedData = SampleBlock::CopyOf(r.ShowData.Bytes());
        r.RecordingCopy = SampleBlock::CopyOf(r.RecordedData.Bytes());
    };

    load(SoundBytes({1000, 1000, 1000, 1000}));
    // Zero Middle: the view and the recording move to the edited copy.
    r.ShowData = r.RecordingCopy;
    ASSERT_TRUE(ZeroMiddle(r.RecordingCopy.Samples(), 0, 3));
    r.RecordedData = r.ShowData;
    const SampleBlock edited = r.RecordingCopy;  // watches the edited block
    EXPECT_EQ(edited.UseCount(), 4);

    r.RecordedData.Reset();  // the scope starts: no recording
    // The stop releases the old copy and keeps what was captured.
    r.RecordingCopy.Reset();
    r.RecordedData = SampleBlock::CopyOf(SoundBytes({5, 6}));
    r.RecordingCopy = SampleBlock::CopyOf(r.RecordedData.Bytes());

    // The view still holds the edited block and may read it.
    EXPECT_EQ(r.ShowData, edited);
    EXPECT_EQ(SamplesOf(r.ShowData), (std::vector<std::int16_t>{800, 800, 800, 800}));
    EXPECT_EQ(edited.UseCount(), 2);

    load(SoundBytes({-1, -2, -3}));
    EXPECT_EQ(edited.UseCount(), 1);
    EXPECT_EQ(SamplesOf(r.ShowData), (std::vector<std::int16_t>{-1, -2, -3}));
    EXPECT_EQ(SamplesOf(r.RecordingCopy), (std::vector<std::int16_t>{-1, -2, -3}));
    EXPECT_NE(r.ShowData, r.RecordingCopy);
}

// A playback thread may copy and drop its handle while the window does the same.
TEST(SampleBlock, HandlesCountedAcrossThreads) {
    const SampleBlock shared = SampleBlock::Zeroed(64);
    std::atomic<int> misses = 0;
    const auto churn = [&shared, &misses] {
        for (int i = 0; i < 200'000; ++i) {
            const SampleBlock held = shared;
            if (held.Samples().size() != 32) ++misses;
        }
    };
    std::thread player(churn);
    churn();
    player.join();
    EXPECT_EQ(misses, 0);
    EXPECT_EQ(shared.UseCount(), 1);
}

}  // namespace
