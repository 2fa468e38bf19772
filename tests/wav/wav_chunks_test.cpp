// The chunk walk through the layouts other programs write: each file holds the same
// 16-bit mono sound, read back byte for byte, or is refused for its reason.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "wav/wav_reader.h"
#include "wav_test_files.h"

namespace {

using wavtest::Chunk;
using wavtest::FmtBody;
using wavtest::RiffBytes;

const std::vector<std::uint8_t> Sound = wavtest::TestSound(100);

Chunk Fmt(std::size_t size = 16, std::uint16_t tag = 1, std::uint16_t bits = 16) {
    return {"fmt ", FmtBody(tag, 1, 22050, bits, size)};
}
Chunk Data(std::optional<std::uint32_t> stated = std::nullopt) {
    return {"data", Sound, stated};
}
Chunk List() {
    return {"LIST", {'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 4, 0, 0, 0, 's', 'o', 'x', 0}};
}
// An odd-sized chunk: its pad byte must be skipped too.
Chunk Odd() {
    return {"bext", {1, 2, 3, 4, 5}};
}

struct Layout {
    const char* name;
    std::vector<std::uint8_t> file;
    WavReadCheck check;
    // What the walk found as the format tag (the sub-format's for an extensible one).
    std::uint16_t formatTag = 1;
};

TEST(WavChunks, ReadsTheSoundOfEveryLayoutOrRefusesItForItsReason) {
    using C = WavReadCheck;
    const std::vector<std::uint8_t> streamed = [] {
        // A writer that never came back to fill in the sizes.
        auto file = RiffBytes({Fmt(), Data(0)}, 0);
        return file;
    }();
    const Layout layouts[] = {
        {"canonical", RiffBytes({Fmt(), Data()}), C::Accepted},
        {"LIST before fmt", RiffBytes({List(), Fmt(), Data()}), C::Accepted},
        {"LIST between fmt and data", RiffBytes({Fmt(), List(), Data()}), C::Accepted},
        {"odd-sized chunk with its pad byte", RiffBytes({Fmt(), Odd(), Data()}), C::Accepted},
        {"fact and cue chunks", RiffBytes({Fmt(), {"fact", {0, 0, 0, 0}}, {"cue ", {}}, Data()}),
         C::Accepted},
        {"fmt after data", RiffBytes({Data(), Fmt()}), C::Accepted},
        {"fmt 18", RiffBytes({Fmt(18), Data()}), C::Accepted},
        {"extensible PCM", RiffBytes({Fmt(40), Data()}), C::Accepted},
        {"extensible float", RiffBytes({Fmt(40, 3, 32), Data()}), C::NotPcm, 3},
        {"RIFF size 0", RiffBytes({Fmt(), Data()}, 0), C::Accepted},
        {"RIFF size too large", RiffBytes({Fmt(), Data()}, 0xFFFF'FFF0u), C::Accepted},
        {"data size 0 in the last chunk", streamed, C::Accepted},
        {"data size 0xFFFFFFFF in the last chunk", RiffBytes({Fmt(), Data(0xFFFF'FFFFu)}),
         C::Accepted},
        {"LIST after the data", RiffBytes({Fmt(), Data(), List()}), C::Accepted},
        {"data past the end", RiffBytes({Fmt(), Data(202)}), C::DataBeyondFile},
        {"LIST past the end before the data", RiffBytes({Fmt(), {"LIST", {1, 2}, 4000}}),
         C::ChunkBeyondFile},
        {"no fmt", RiffBytes({List(), Data()}), C::NotCanonical},
        {"fmt 40 without its extension",
         RiffBytes({{"fmt ", FmtBody(0xFFFE, 1, 22050, 16)}, Data()}), C::NotCanonical, 0xFFFE},
        {"no data", RiffBytes({Fmt(), List()}), C::NoDataChunk},
    };
    wavtest::TempDir dir;
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const auto path = dir.File("layout.wav");
        wavtest::WriteBytes(path, layout.file);
        const WavReadResult read = ReadWavFile(path, wavtest::Rates);
        EXPECT_EQ(read.check, layout.check);
        if (read.check == C::NotPcm || read.check == C::Accepted) {
            EXPECT_EQ(read.header.wFormatTag, layout.formatTag);
        }
        if (layout.check != C::Accepted) {
            EXPECT_EQ(read.sound, nullptr);
            continue;
        }
        EXPECT_EQ(read.header.nSamplesPerSec, 22050u);
        ASSERT_EQ(read.soundBytes, Sound.size());
        EXPECT_TRUE(std::equal(Sound.begin(), Sound.end(), read.sound.get()));
    }
}

// A size that does not fit the file is refused, and the reason is in words.
TEST(WavChunks, SaysWhyASizeIsRefused) {
    wavtest::TempDir dir;
    const auto path = dir.File("cut.wav");
    wavtest::WriteBytes(path, RiffBytes({Fmt(), Data(1000)}));
    const WavReadResult read = ReadWavFile(path, wavtest::Rates);
    EXPECT_EQ(read.check, WavReadCheck::DataBeyondFile);
    EXPECT_EQ(read.why,
              "the data chunk says 1000 bytes of sound, but the file ends 200 bytes "
              "after its start");

    wavtest::WriteBytes(path, RiffBytes({Fmt(), {"LIST", {1, 2}, 4000}, Data()}));
    EXPECT_EQ(ReadWavFile(path, wavtest::Rates).why,
              "the \"LIST\" chunk says 4000 bytes, but the file ends 210 bytes after its start");
}

// An empty data chunk followed by whole chunks is empty; one followed by anything
// else is the sound of a writer that never filled in the size.
TEST(WavChunks, EmptyDataChunkIsEmptyOnlyWhenWholeChunksFollow) {
    wavtest::TempDir dir;
    const auto path = dir.File("empty.wav");
    wavtest::WriteBytes(path, RiffBytes({Fmt(), {"data", {}}, List()}));
    const WavReadResult empty = ReadWavFile(path, wavtest::Rates);
    EXPECT_EQ(empty.check, WavReadCheck::Accepted);
    EXPECT_EQ(empty.soundBytes, 0u);

    wavtest::WriteBytes(path, RiffBytes({Fmt(), {"data", {}}}));
    EXPECT_EQ(ReadWavFile(path, wavtest::Rates).soundBytes, 0u);
}

}  // namespace
