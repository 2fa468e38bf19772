// The reader: what it accepts (everything the writer makes, and a few harmless
// oddities), and the check that refuses each kind of file it cannot take.
#include "wav/wav_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "wav/wav_writer.h"
#include "wav_test_files.h"

namespace {

using wavtest::Rates;
using wavtest::TempDir;
using wavtest::TestSound;
using wavtest::WriteBytes;

// Round trip through the writer and the reader. The cases run from no sample at all and a single
// one to 220500 samples at 44100 Hz (5 seconds) and 95000 at 190000 Hz (half a second).
TEST(WavReader, ReadsBackWhatTheWriterWrote) {
    struct Case {
        std::uint32_t rate;
        std::size_t samples;
    };
    TempDir dir;
    for (const Case c : {Case{8000, 0}, Case{22050, 1}, Case{44100, 220500}, Case{190000, 95000}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.samples << " samples");
        const auto sound = TestSound(c.samples);
        const auto path = dir.File(std::to_string(c.rate) + ".wav");
        ASSERT_EQ(WriteWavFile(path, c.rate, sound), WavWriteStep::None);

        const WavReadResult read = ReadWavFile(path, Rates);
        ASSERT_EQ(read.check, WavReadCheck::Accepted);
        EXPECT_EQ(read.header, MakeWavHeader(c.rate, static_cast<std::uint32_t>(sound.size())));
        ASSERT_EQ(read.soundBytes, sound.size());
        // The sound pointer is null exactly when there are no bytes, as in the first case. The
        // comparison below then has an empty range and reads nothing through the pointer.
        EXPECT_EQ(read.sound == nullptr, sound.empty());
        EXPECT_TRUE(std::equal(sound.begin(), sound.end(), read.sound.get()));
        EXPECT_DOUBLE_EQ(read.Seconds(), c.samples / double(c.rate));
        // The status seconds follow the header's bytes per second, the others the sample rate. The
        // writer sets the first to twice the second, so here both give the same length.
        EXPECT_DOUBLE_EQ(read.StatusSeconds(), read.Seconds());
    }
}

// A file with the canonical header for 100 samples at 22,050 Hz, before `change`.
std::vector<std::uint8_t> Canonical(
    const std::function<void(WavHeader&, std::vector<std::uint8_t>&)>& change) {
    // 200 is the byte count of the 100 samples below. Nothing is recomputed after the change, so a
    // case that alters the sound's length must set dataSize itself, or leave the two in
    // disagreement on purpose.
    WavHeader header = MakeWavHeader(22050, 200);
    std::vector<std::uint8_t> sound = TestSound(100);
    // Callers pass {} for the unchanged file. Calling an empty std::function would throw, hence
    // the test.
    if (change) change(header, sound);
    return wavtest::FileBytes(header, sound);
}

// The whole file is 44 header bytes and 200 of sound. A count below 44 cuts into the header; one
// above 244 would pad the file with zeros instead of cutting it.
std::vector<std::uint8_t> FirstBytes(std::size_t count) {
    auto file = Canonical({});
    file.resize(count);
    return file;
}

// Each case spoils a file that would otherwise load, so the expected check names the flaw that was
// put in. Where a file breaks several rules, the expected value also fixes which check comes
// first.
TEST(WavReader, RefusesEachFileItCannotTakeForItsReason) {
    using H = WavHeader;
    using S = std::vector<std::uint8_t>;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        WavReadCheck check;
    };
    // With fmt size 18 the next chunk header is read at byte 38 instead of 36. Its size then comes
    // from bytes 42 to 45: two zero bytes of the data size and the first sample, -32768, which
    // together make 0x80000000, far past the end. The sizes near and above MaxWavDataBytes expect
    // DataBeyondFile, because the file's end is judged before the largest recording.
    const Case cases[] = {
        {"empty file", {}, WavReadCheck::ShortHeader},
        {"header cut after 43 bytes", FirstBytes(43), WavReadCheck::ShortHeader},
        // The cut header holds a size at offset 4 but none at 40: nothing may be
        // sized from bytes that were never read.
        {"header cut after 40 bytes", FirstBytes(40), WavReadCheck::ShortHeader},
        {"big-endian RIFX", Canonical([](H& h, S&) {
             h.riffId = {'R', 'I', 'F', 'X'};
         }),
         WavReadCheck::NotRiffWave},
        {"not WAVE", Canonical([](H& h, S&) {
             h.waveId = {'A', 'V', 'I', ' '};
         }),
         WavReadCheck::NotRiffWave},
        {"no fmt chunk", Canonical([](H& h, S&) {
             // The chunk keeps its size of 16, so the walk can step over it as an unknown one and
             // reach the data without having met a format.
             h.fmtId = {'J', 'U', 'N', 'K'};
         }),
         WavReadCheck::NotCanonical},
        {"fmt chunk too short", Canonical([](H& h, S&) { h.fmtSize = 14; }),
         WavReadCheck::NotCanonical},
        // The fmt chunk's size takes in the data chunk's header.
        {"fmt chunk says 18 bytes but holds 16", Canonical([](H& h, S&) { h.fmtSize = 18; }),
         WavReadCheck::ChunkBeyondFile},
        {"no data chunk", Canonical([](H& h, S&) {
             // The 200 bytes still fit the file, so this is a whole chunk of another kind and the
             // walk ends without a data chunk.
             h.dataId = {'L', 'I', 'S', 'T'};
         }),
         WavReadCheck::NoDataChunk},
        {"32-bit float", Canonical([](H& h, S&) { h.wFormatTag = 3; }), WavReadCheck::NotPcm},
        {"stereo", Canonical([](H& h, S&) {
             // Block align and bytes per second are set to match two channels (2 * 2 = 4, 22050 *
             // 4 = 88200), so the channel count is what is wrong with the file.
             h.nChannels = 2;
             h.nBlockAlign = 4;
             h.nAvgBytesPerSec = 88200;
         }),
         WavReadCheck::NotMono},
        {"8-bit", Canonical([](H& h, S&) {
             // Block align 1 is wrong for the reader too, but the expected reason is the sample
             // width: it must be judged before the block align.
             h.wBitsPerSample = 8;
             h.nBlockAlign = 1;
         }),
         WavReadCheck::Not16Bit},
        {"24-bit", Canonical([](H& h, S&) {
             h.wBitsPerSample = 24;
             h.nBlockAlign = 3;
         }),
         WavReadCheck::Not16Bit},
        {"block align 4", Canonical([](H& h, S&) { h.nBlockAlign = 4; }),
         WavReadCheck::WrongBlockAlign},
        {"37800 Hz", Canonical([](H& h, S&) { h.nSamplesPerSec = 37800; }),
         WavReadCheck::RateNotAccepted},
        {"0 Hz", Canonical([](H& h, S&) { h.nSamplesPerSec = 0; }), WavReadCheck::RateNotAccepted},
        {"one byte over the largest recording, not in the file",
         Canonical([](H& h, S&) { h.dataSize = MaxWavDataBytes + 1; }), WavReadCheck::DataBeyondFile},
        {"negative as a signed size", Canonical([](H& h, S&) { h.dataSize = 0x8000'0000u; }),
         WavReadCheck::DataBeyondFile},
        {"data size one byte beyond the file", Canonical([](H& h, S&) { h.dataSize = 201; }),
         WavReadCheck::DataBeyondFile},
        {"data size far beyond the file", Canonical([](H& h, S&) { h.dataSize = MaxWavDataBytes; }),
         WavReadCheck::DataBeyondFile},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir.File("refused.wav");
        WriteBytes(path, c.file);
        const WavReadResult read = ReadWavFile(path, Rates);
        EXPECT_EQ(read.check, c.check);
        // A refusal must hand over neither memory nor a byte count, so a caller cannot take part
        // of a sound for a whole one.
        EXPECT_EQ(read.sound, nullptr);
        EXPECT_EQ(read.soundBytes, 0u);
    }
}

TEST(WavReader, RefusesWhatCannotBeOpenedOrRead) {
    TempDir dir;
    EXPECT_EQ(ReadWavFile(dir.File("missing.wav"), Rates).check, WavReadCheck::CannotOpen);
    // A folder opens on Linux, but reading it fails.
    const WavReadCheck folder = ReadWavFile(dir.File(""), Rates).check;
    // Either answer will do, since it depends on the system whether the open or the first read
    // fails. The text of the check is printed if it is neither.
    EXPECT_TRUE(folder == WavReadCheck::CannotOpen || folder == WavReadCheck::ReadFailed)
        << WavReadCheckText(folder);
}

// One file at 22050 Hz is read against three lists, so the list alone decides the outcome.
TEST(WavReader, RateMustBeInTheCallersList) {
    TempDir dir;
    const auto path = dir.File("a.wav");
    WriteBytes(path, Canonical({}));
    const std::int32_t others[] = {8000, 44100};
    EXPECT_EQ(ReadWavFile(path, others).check, WavReadCheck::RateNotAccepted);
    // An empty list accepts no rate; it does not mean that any rate will do.
    EXPECT_EQ(ReadWavFile(path, {}).check, WavReadCheck::RateNotAccepted);
    const std::int32_t only[] = {22050};
    EXPECT_EQ(ReadWavFile(path, only).check, WavReadCheck::Accepted);
}

// The read for a caller that plays the samples at its own rate takes any rate
// above 0, and checks everything else as the program's load does.
TEST(WavReader, AnyRateReadTakesEveryRateAbove0) {
    using H = WavHeader;
    using S = std::vector<std::uint8_t>;
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        WavReadCheck check;
    } cases[] = {
        {"1 Hz", Canonical([](H& h, S&) { h.nSamplesPerSec = 1; }), WavReadCheck::Accepted},
        {"37800 Hz", Canonical([](H& h, S&) { h.nSamplesPerSec = 37800; }), WavReadCheck::Accepted},
        {"0 Hz", Canonical([](H& h, S&) { h.nSamplesPerSec = 0; }), WavReadCheck::RateNotAccepted},
        {"stereo at 96000 Hz", Canonical([](H& h, S&) {
             // Block align stays 2 here, and the file is still refused for its channels.
             h.nSamplesPerSec = 96000;
             h.nChannels = 2;
         }),
         WavReadCheck::NotMono},
        {"data beyond the file", Canonical([](H& h, S&) {
             h.nSamplesPerSec = 96000;
             h.dataSize = MaxWavDataBytes + 1;
         }),
         WavReadCheck::DataBeyondFile},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir.File("any.wav");
        WriteBytes(path, c.file);
        // Made anew for each case, so no bytes of an earlier file can pass for this one's sound.
        std::vector<std::uint8_t> sound;
        const WavReadResult read = ReadWavFileAtAnyRate(path, [&sound](std::uint32_t bytes) {
            sound.resize(bytes);
            return sound.data();
        });
        EXPECT_EQ(read.check, c.check);
        if (c.check == WavReadCheck::Accepted) {
            // Everything after the 44 header bytes is sound in the accepted cases, so the rest of
            // the file must equal the caller's memory in length and content.
            EXPECT_EQ(S(c.file.begin() + WavHeaderBytes, c.file.end()), sound);
        }
    }
}

// Files that other tools write or that have harmless flaws load; the sound handed
// over is always whole samples.
TEST(WavReader, AcceptsHarmlessOddities) {
    using H = WavHeader;
    using S = std::vector<std::uint8_t>;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        std::uint32_t soundBytes;
        double statusSeconds;
    };
    const double seconds = 100 / 22050.0;
    const Case cases[] = {
        {"canonical", Canonical({}), 200, seconds},
        {"odd data size: the half sample is dropped", Canonical([](H& h, S& s) {
             // The extra byte is both in the file and in the stated size. With 201 in the header
             // alone the file would be refused as DataBeyondFile.
             s.push_back(0x55);
             h.dataSize = 201;
         }),
         200, seconds},
        {"one byte of data", Canonical([](H& h, S& s) {
             // 1 - 1 % 2 = 0 bytes of whole samples: the file is accepted, with no sound and a
             // length of 0 seconds.
             s.resize(1);
             h.dataSize = 1;
         }),
         0, 0.0},
        {"bytes after the data are ignored", Canonical([](H&, S& s) {
             // Four bytes are too few for a chunk header of id and size. The data size stays 200,
             // so they are not taken for sound.
             s.insert(s.end(), {'L', 'I', 'S', 'T'});
         }),
         200, seconds},
        {"RIFF size not filled in", Canonical([](H& h, S&) { h.riffSize = 0; }), 200, seconds},
        {"nAvgBytesPerSec 0: the seconds come from the rate",
         Canonical([](H& h, S&) { h.nAvgBytesPerSec = 0; }), 200, seconds},
        {"nAvgBytesPerSec doubled: only the status seconds follow it",
         Canonical([](H& h, S&) { h.nAvgBytesPerSec = 88200; }), 200, seconds / 2},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir.File("odd.wav");
        WriteBytes(path, c.file);
        const WavReadResult read = ReadWavFile(path, Rates);
        ASSERT_EQ(read.check, WavReadCheck::Accepted);
        ASSERT_EQ(read.soundBytes, c.soundBytes);
        // Without sound the pointer is null and must not be given to memcmp.
        if (c.soundBytes > 0) {
            EXPECT_EQ(std::memcmp(read.sound.get(), c.file.data() + WavHeaderBytes, c.soundBytes),
                      0);
        }
        // 44100 is 22050 Hz times 2 bytes a sample. This length must hold in every case, also
        // where nAvgBytesPerSec is 0 or doubled; with 88200 the status seconds are 200 / 88200,
        // half of it.
        EXPECT_DOUBLE_EQ(read.Seconds(), c.soundBytes / 44100.0);
        EXPECT_DOUBLE_EQ(read.StatusSeconds(), c.statusSeconds);
    }
}

// 600 seconds at 192,000 Hz, the longest recording the program makes, loads; one
// sample more is refused, and the message says why. The files are sparse, so they
// cost no disk.
TEST(WavReader, AcceptsTheLongestRecordingAndNoMore) {
    TempDir dir;
    const auto path = dir.File("long.wav");
    WriteBytes(path, PackWavHeader(MakeWavHeader(192000, MaxWavDataBytes)));
    // Only the 44 header bytes were written. Growing the file adds the stated 230,400,000 bytes
    // (600 * 192000 * 2), which read as zeros.
    std::filesystem::resize_file(path, WavHeaderBytes + MaxWavDataBytes);

    const WavReadResult read = ReadWavFile(path, Rates);
    ASSERT_EQ(read.check, WavReadCheck::Accepted);
    EXPECT_EQ(read.soundBytes, MaxWavDataBytes);
    EXPECT_DOUBLE_EQ(read.Seconds(), 600.0);
    // The last byte comes from the grown part, so the buffer reaches to the very end of the sound.
    EXPECT_EQ(read.sound[MaxWavDataBytes - 1], 0);

    WriteBytes(path, PackWavHeader(MakeWavHeader(192000, MaxWavDataBytes + 2)));
    // The file must grow along with the stated size: otherwise the refusal would be DataBeyondFile
    // and the limit would not be tested.
    std::filesystem::resize_file(path, WavHeaderBytes + MaxWavDataBytes + 2);
    const WavReadResult tooLong = ReadWavFile(path, Rates);
    EXPECT_EQ(tooLong.check, WavReadCheck::DataTooLarge);
    EXPECT_EQ(tooLong.sound, nullptr);
    EXPECT_NE(tooLong.why.find("600 seconds at 192000 Hz"), std::string::npos) << tooLong.why;
}

// The caller's memory is asked for once, for the data size, only for a file that
// passed every header check; the sound, more than one piece of reading long, lands
// there whole.
TEST(WavReader, ReadsTheSoundIntoTheCallersMemory) {
    TempDir dir;
    const auto sound = TestSound(2'600'000);
    const auto path = dir.File("long.wav");
    ASSERT_EQ(WriteWavFile(path, 22050, sound), WavWriteStep::None);
    std::vector<std::uint32_t> asked;
    std::vector<std::uint8_t> memory;
    // Notes each request before giving the memory. The vector outlives the read, so the pointer
    // stays valid while the sound is written through it.
    const WavSoundMemory give = [&](std::uint32_t bytes) {
        asked.push_back(bytes);
        memory.resize(bytes);
        return memory.data();
    };

    const WavReadResult read = ReadWavFile(path, Rates, give);
    ASSERT_EQ(read.check, WavReadCheck::Accepted);
    // One entry of 2,600,000 * 2 bytes: a second request, or one for each piece, would show here
    // as a longer list.
    EXPECT_EQ(asked, std::vector<std::uint32_t>{5'200'000});
    EXPECT_EQ(read.soundBytes, 5'200'000u);
    // The bytes are in the caller's memory, so the result carries their count but no sound of its
    // own.
    EXPECT_EQ(read.sound, nullptr);
    EXPECT_TRUE(memory == sound);

    asked.clear();
    std::vector<std::uint8_t> stereo = wavtest::FileBytes(MakeWavHeader(22050, 4), TestSound(2));
    // Byte 22 is the low byte of nChannels, so this makes the file stereo.
    stereo[22] = 2;
    WriteBytes(path, stereo);
    EXPECT_EQ(ReadWavFile(path, Rates, give).check, WavReadCheck::NotMono);
    // The list was cleared above, so an entry here would mean that memory was asked for before the
    // header was refused.
    EXPECT_TRUE(asked.empty());

    WriteBytes(path, wavtest::FileBytes(MakeWavHeader(22050, 4), TestSound(2)));
    // The file is now a good one, so the null answer to the request is the one reason left to
    // refuse it.
    const WavSoundMemory none = [](std::uint32_t) -> std::uint8_t* { return nullptr; };
    EXPECT_EQ(ReadWavFile(path, Rates, none).check, WavReadCheck::NoMemory);
}

TEST(WavReader, MessageOfARefusedLoadQuotesTheName) {
    EXPECT_EQ(WavLoadFailedMessage("/home/me/a b.wav"),
              "error - sorry, cannot open this file \"/home/me/a b.wav\"");
    // An empty reason gives the same form as no reason: the message ends at the closing quote,
    // without a colon.
    EXPECT_EQ(WavLoadFailedMessage("a.wav", ""), "error - sorry, cannot open this file \"a.wav\"");
    EXPECT_EQ(WavLoadFailedMessage("a.wav", "it is cut short"),
              "error - sorry, cannot open this file \"a.wav\": it is cut short");
}

}  // namespace
