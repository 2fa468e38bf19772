// Reading a file block by block: the same samples as the whole-file read, in the
// same order, through blocks no larger than WavBlockSamples, with the same checks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "wav/wav_reader.h"
#include "wav/wav_writer.h"
#include "wav_test_files.h"

namespace {

using wavtest::Rates;
using wavtest::TempDir;
using wavtest::TestSound;
using wavtest::WriteBytes;

struct BlockRead {
    WavReadResult result;
    std::vector<std::int16_t> samples;
    std::size_t largestBlock = 0;
};

BlockRead ReadInBlocks(const std::filesystem::path& path) {
    BlockRead read;
    read.result = ReadWavFileInBlocks(path, [&](std::span<const std::int16_t> block) {
        read.samples.insert(read.samples.end(), block.begin(), block.end());
        read.largestBlock = std::max(read.largestBlock, block.size());
    });
    return read;
}

TEST(WavBlockReader, SameSamplesAsTheWholeFileRead) {
    TempDir dir;
    // No sound, one sample, one block exactly, and over two blocks with a part left.
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{WavBlockSamples},
                                    std::size_t{2 * WavBlockSamples + 777}}) {
        SCOPED_TRACE(count);
        const auto sound = TestSound(count);
        const auto path = dir.File("sound.wav");
        ASSERT_EQ(WriteWavFile(path, 190000, sound), WavWriteStep::None);
        const WavReadResult whole = ReadWavFile(path, Rates);
        ASSERT_TRUE(whole.Accepted());

        const BlockRead blocks = ReadInBlocks(path);
        ASSERT_TRUE(blocks.result.Accepted());
        EXPECT_EQ(blocks.result.header, whole.header);
        EXPECT_EQ(blocks.result.soundBytes, whole.soundBytes);
        EXPECT_EQ(blocks.result.sound, nullptr);
        EXPECT_LE(blocks.largestBlock, WavBlockSamples);
        ASSERT_EQ(blocks.samples.size() * 2, whole.soundBytes);
        EXPECT_TRUE(whole.soundBytes == 0 ||
                    std::memcmp(blocks.samples.data(), whole.sound.get(), whole.soundBytes) == 0);
    }
}

TEST(WavBlockReader, OddDataSizeLosesHalfASampleAndAnyRateIsTaken) {
    TempDir dir;
    auto sound = TestSound(5);
    sound.push_back(0x7F);
    const auto path = dir.File("odd.wav");
    WriteBytes(path, wavtest::FileBytes(MakeWavHeader(96000, 11), sound));
    const BlockRead read = ReadInBlocks(path);
    ASSERT_TRUE(read.result.Accepted());
    EXPECT_EQ(read.result.soundBytes, 10u);
    ASSERT_EQ(read.samples.size(), 5u);
    EXPECT_EQ(read.samples[0], -32768);
    EXPECT_EQ(read.samples[1], 32767);
}

TEST(WavBlockReader, RefusedFilesSayWhy) {
    TempDir dir;
    EXPECT_EQ(ReadInBlocks(dir.File("missing.wav")).result.check, WavReadCheck::CannotOpen);
    const auto stereo = dir.File("stereo.wav");
    WavHeader header = MakeWavHeader(44100, 8);
    header.nChannels = 2;
    WriteBytes(stereo, wavtest::FileBytes(header, TestSound(4)));
    const BlockRead read = ReadInBlocks(stereo);
    EXPECT_EQ(read.result.check, WavReadCheck::NotMono);
    EXPECT_TRUE(read.samples.empty());
    const auto cut = dir.File("cut.wav");
    WriteBytes(cut, wavtest::FileBytes(MakeWavHeader(44100, 400), TestSound(100)));
    EXPECT_EQ(ReadInBlocks(cut).result.check, WavReadCheck::DataBeyondFile);
}

}  // namespace
