// Reading a file block by block, and mapped whole: the same samples as the
// whole-file read, in the same order (blocks no larger than WavBlockSamples), with
// the same checks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "wav/mapped_sound.h"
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

enum class Reader { InBlocks, Mapped };

BlockRead ReadWith(Reader reader, const std::filesystem::path& path) {
    BlockRead read;
    const auto keep = [&](std::span<const std::int16_t> block) {
        read.samples.insert(read.samples.end(), block.begin(), block.end());
        read.largestBlock = std::max(read.largestBlock, block.size());
    };
    read.result = reader == Reader::InBlocks ? ReadWavFileInBlocks(path, keep)
                                             : ReadWavFileMapped(path, keep);
    return read;
}

class WavBlockReader : public testing::TestWithParam<Reader> {
  protected:
    BlockRead ReadInBlocks(const std::filesystem::path& path) { return ReadWith(GetParam(), path); }
};

INSTANTIATE_TEST_SUITE_P(Readers, WavBlockReader, testing::Values(Reader::InBlocks, Reader::Mapped),
                         [](const auto& info) {
                             return info.param == Reader::InBlocks ? "InBlocks" : "Mapped";
                         });

TEST_P(WavBlockReader, SameSamplesAsTheWholeFileRead) {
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
        if (GetParam() == Reader::InBlocks) {
            EXPECT_LE(blocks.largestBlock, WavBlockSamples);
        }
        ASSERT_EQ(blocks.samples.size() * 2, whole.soundBytes);
        EXPECT_TRUE(whole.soundBytes == 0 ||
                    std::memcmp(blocks.samples.data(), whole.sound.get(), whole.soundBytes) == 0);
    }
}

TEST_P(WavBlockReader, OddDataSizeLosesHalfASampleAndAnyRateIsTaken) {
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

TEST_P(WavBlockReader, RefusedFilesSayWhy) {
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

// Pages let go in the middle of a pass (a whole one, parts of two at the edges of
// the span, and the span's end) read back as the file's samples: the pass over a
// long file keeps its memory small without losing what it reads.
TEST(WavMappedReader, PagesLetGoAreReadAgainFromTheFile) {
    TempDir dir;
    const auto path = dir.File("let-go.wav");
    const std::size_t count = 4 * WavBlockSamples + 333;
    const auto written = TestSound(count);
    ASSERT_EQ(WriteWavFile(path, 48000, written), WavWriteStep::None);
    std::vector<std::int16_t> before;
    std::vector<std::int16_t> after;
    const WavReadResult read = ReadWavFileMapped(path, [&](std::span<const std::int16_t> sound) {
        before.assign(sound.begin(), sound.end());
        ReleaseMappedPages(std::as_bytes(sound.subspan(1001, 3 * WavBlockSamples)));
        ReleaseMappedPages(std::as_bytes(sound.subspan(count - 5)));
        after.assign(sound.begin(), sound.end());
    });
    ASSERT_TRUE(read.Accepted());
    EXPECT_EQ(before, after);
    ASSERT_EQ(after.size() * 2, written.size());
    EXPECT_EQ(std::memcmp(after.data(), written.data(), written.size()), 0);
}

// Reading ahead is advice for a file to come: what is no regular file (a named
// pipe, whose opening could wait for a writer, a directory, nothing) is let be at
// once, and a file read ahead reads as itself.
TEST(WavMappedReader, ReadingAheadLetsBeWhatIsNoRegularFile) {
    TempDir dir;
    const auto pipe = dir.File("pipe.wav");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const auto& path : {pipe, dir.File("missing.wav"), dir.File("")}) {
        SCOPED_TRACE(path.string());
        ReadAhead(path, 1 << 20);
    }
    const auto path = dir.File("ahead.wav");
    const auto written = TestSound(WavBlockSamples);
    ASSERT_EQ(WriteWavFile(path, 48000, written), WavWriteStep::None);
    ReadAhead(path, std::uint64_t{1} << 40);
    std::vector<std::int16_t> read;
    ASSERT_TRUE(ReadWavFileMapped(path, [&](std::span<const std::int16_t> sound) {
                    read.assign(sound.begin(), sound.end());
                }).Accepted());
    ASSERT_EQ(read.size() * 2, written.size());
    EXPECT_EQ(std::memcmp(read.data(), written.data(), written.size()), 0);
}

// Another program cuts the file short while its mapped sound is being read: the
// read of the pages past the new end is stopped and said, the program goes on.
TEST(WavMappedReader, FileCutShortDuringThePassIsRefusedNotACrash) {
    TempDir dir;
    const auto path = dir.File("cut-under-us.wav");
    const std::size_t count = 3 * WavBlockSamples;
    ASSERT_EQ(WriteWavFile(path, 48000, TestSound(count)), WavWriteStep::None);
    bool reachedTheEnd = false;
    std::int64_t sum = 0;
    const WavReadResult read = ReadWavFileMapped(path, [&](std::span<const std::int16_t> sound) {
        std::filesystem::resize_file(path, 100);
        for (const std::int16_t sample : sound) sum += sample;
        reachedTheEnd = true;
    });
    EXPECT_EQ(read.check, WavReadCheck::DataBeyondFile);
    EXPECT_FALSE(reachedTheEnd);
    // The next file reads as any other.
    ASSERT_EQ(WriteWavFile(path, 48000, TestSound(count)), WavWriteStep::None);
    const BlockRead again = ReadWith(Reader::Mapped, path);
    EXPECT_TRUE(again.result.Accepted());
    EXPECT_EQ(again.samples.size(), count);
}

// The same cut while the sound is read on several threads at once: each thread's
// stopped read is said, none ends the program, and every thread has ended when
// the run returns; an uncut file is read whole by all of them.
TEST(WavMappedReader, FileCutShortUnderSeveralThreadsIsSaid) {
    TempDir dir;
    const auto path = dir.File("cut-under-threads.wav");
    const std::size_t count = 3 * WavBlockSamples;
    for (const bool cut : {true, false}) {
        SCOPED_TRACE(cut);
        ASSERT_EQ(WriteWavFile(path, 48000, TestSound(count)), WavWriteStep::None);
        std::vector<std::int64_t> sums(3, 0);
        bool finished = false;
        const WavReadResult read = ReadWavFileMapped(path, [&](std::span<const std::int16_t> sound) {
            if (cut) std::filesystem::resize_file(path, 100);
            std::vector<std::function<void()>> tasks;
            for (std::size_t i = 0; i < sums.size(); ++i) {
                tasks.emplace_back([&sums, sound, i] {
                    for (const std::int16_t sample :
                         sound.subspan(i * WavBlockSamples, WavBlockSamples)) {
                        sums[i] += sample;
                    }
                });
            }
            finished = RunGuardedOnThreads(tasks);
        });
        EXPECT_TRUE(read.Accepted());
        EXPECT_EQ(finished, !cut);
        if (cut) continue;
        const std::vector<std::uint8_t> bytes = TestSound(count);
        for (std::size_t i = 0; i < sums.size(); ++i) {
            std::int64_t sum = 0;
            for (std::size_t j = i * WavBlockSamples; j < (i + 1) * WavBlockSamples; ++j) {
                sum += static_cast<std::int16_t>(bytes[2 * j] | bytes[2 * j + 1] << 8);
            }
            EXPECT_EQ(sums[i], sum);
        }
    }
}

// Two files read at once on two threads, the second's run starting within the
// first's and ending after it: a cut of the second file once the first has ended
// is still said, not a bus error that ends the program.
TEST(WavMappedReader, FileCutAfterAnOverlappingReadHasEndedIsSaid) {
    TempDir dir;
    const auto first = dir.File("first.wav");
    const auto second = dir.File("second.wav");
    const std::size_t count = 3 * WavBlockSamples;
    ASSERT_EQ(WriteWavFile(first, 48000, TestSound(count)), WavWriteStep::None);
    ASSERT_EQ(WriteWavFile(second, 48000, TestSound(count)), WavWriteStep::None);
    std::promise<void> secondStarted;
    std::promise<void> firstEnded;
    std::int64_t sum = 0;
    bool secondFinished = true;
    std::thread reader;
    bool firstFinished = false;
    ReadWavFileMapped(first, [&](std::span<const std::int16_t>) {
        firstFinished = RunGuardedAgainstCutFile([&] {
            reader = std::thread([&] {
                ReadWavFileMapped(second, [&](std::span<const std::int16_t> sound) {
                    secondFinished = RunGuardedAgainstCutFile([&] {
                        secondStarted.set_value();
                        firstEnded.get_future().wait();
                        std::filesystem::resize_file(second, 100);
                        for (const std::int16_t sample : sound) sum += sample;
                    });
                });
            });
            secondStarted.get_future().wait();
        });
    });
    firstEnded.set_value();
    reader.join();
    EXPECT_TRUE(firstFinished);
    EXPECT_FALSE(secondFinished);
}

}  // namespace
