// The writer: the bytes it leaves on disk, and which step it names when the system
// refuses one (no folder, a full device, a file-size limit that cuts a write short).
#include "wav/wav_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <string>
#include <vector>

#include "wav/wav_header.h"
#include "wav_test_files.h"

namespace {

using wavtest::ReadBytes;
using wavtest::TempDir;
using wavtest::TestSound;

std::vector<std::uint8_t> Expected(std::uint32_t rate, const std::vector<std::uint8_t>& sound) {
    return wavtest::FileBytes(MakeWavHeader(rate, static_cast<std::uint32_t>(sound.size())), sound);
}

TEST(WavWriter, WritesTheHeaderThenTheSoundUnchanged) {
    TempDir dir;
    const auto tenSeconds = TestSound(220500);
    ASSERT_EQ(WriteWavFile(dir.File("a.wav"), 22050, tenSeconds), WavWriteStep::None);
    const auto written = ReadBytes(dir.File("a.wav"));
    ASSERT_EQ(written.size(), 441044u);
    EXPECT_EQ(written, Expected(22050, tenSeconds));

    // Equal marks: a block of no sound is a 44-byte file with data size 0.
    ASSERT_EQ(WriteWavFile(dir.File("empty.wav"), 44100, {}), WavWriteStep::None);
    EXPECT_EQ(ReadBytes(dir.File("empty.wav")), Expected(44100, {}));
}

TEST(WavWriter, ReplacesALongerFileWhole) {
    TempDir dir;
    const auto path = dir.File("a.wav");
    ASSERT_EQ(WriteWavFile(path, 8000, TestSound(5000)), WavWriteStep::None);
    const auto sound = TestSound(3);
    ASSERT_EQ(WriteWavFile(path, 48000, sound), WavWriteStep::None);
    EXPECT_EQ(ReadBytes(path), Expected(48000, sound));
}

// A Linux path may be far longer than 255 characters; cutting it would write to
// another file.
TEST(WavWriter, UsesALongPathWhole) {
    TempDir dir;
    std::filesystem::path folder = dir.File(std::string(120, 'a'));
    folder /= std::string(120, 'b');
    std::filesystem::create_directories(folder);
    const auto path = folder / (std::string(100, 'c') + ".wav");
    ASSERT_GT(path.string().size(), 340u);

    const auto sound = TestSound(10);
    ASSERT_EQ(WriteWavFile(path, 11025, sound), WavWriteStep::None);
    EXPECT_EQ(ReadBytes(path), Expected(11025, sound));
}

TEST(WavWriter, NamesTheCreateStepWhenTheFolderIsMissing) {
    TempDir dir;
    EXPECT_EQ(WriteWavFile(dir.File("missing") / "a.wav", 22050, TestSound(10)),
              WavWriteStep::Create);
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
}

// Writing to /dev/full fails with "no space left", as a full disk does.
TEST(WavWriter, NamesTheHeaderStepOnAFullDevice) {
    ASSERT_TRUE(std::filesystem::exists("/dev/full"));
    EXPECT_EQ(WriteWavFile("/dev/full", 22050, TestSound(10)), WavWriteStep::HeaderWrite);
    EXPECT_EQ(WriteWavFile("/dev/full", 22050, {}), WavWriteStep::HeaderWrite);
}

// Files of this process may grow to `bytes` only while it lives; a write beyond is
// cut short and then fails, as on a disk that fills up during the write.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    sighandler_t oldHandler_ = SIG_DFL;
};

TEST(WavWriter, NamesTheStepThatAShortWriteCut) {
    struct Case {
        rlim_t limit;
        WavWriteStep failed;
    };
    const auto sound = TestSound(2000);
    for (const Case c :
         {Case{20, WavWriteStep::HeaderWrite}, Case{1000, WavWriteStep::SoundWrite}}) {
        SCOPED_TRACE(c.limit);
        TempDir dir;
        const auto path = dir.File("a.wav");
        WavWriteStep failed;
        {
            FileSizeLimit limit(c.limit);
            failed = WriteWavFile(path, 22050, sound);
        }
        EXPECT_EQ(failed, c.failed);
        // What was written stays; nothing is deleted.
        EXPECT_EQ(std::filesystem::file_size(path), c.limit);
    }
}

TEST(WavWriter, ErrorTextsOfEachWriterAndStep) {
    struct Case {
        WavWriteStep step;
        std::string_view recording;
        std::string_view block;
    };
    const Case cases[] = {
        {WavWriteStep::None, "", ""},
        {WavWriteStep::Create, "Error rewrite ", "Error rewrite "},
        {WavWriteStep::HeaderWrite, "Error write ", "Error write h"},
        {WavWriteStep::SoundWrite, "Error write ", "Error write c"},
        {WavWriteStep::Close, "Error close ", "Error close "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WavWriteErrorText(WavWriter::Recording, c.step), c.recording);
        EXPECT_EQ(WavWriteErrorText(WavWriter::Block, c.step), c.block);
    }
}

}  // namespace
