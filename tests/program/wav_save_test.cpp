// Save through SaveBtn and the block writer: the file's bytes, the rate of the
// recording in its header whatever the rate bar shows, the status line only when
// the file was written, each failing step's message, and paths used whole.
#include "program/files/wav_save.h"

#include <signal.h>
#include <sys/resource.h>

#include <optional>

#include "program/files_fixture.h"

namespace {

using wavtest::FileBytes;
using wavtest::ReadBytes;

class WavSaveTest : public FilesFixture {};

TEST_F(WavSaveTest, SaveWritesTheHeaderAndTheRecordingUnchanged) {
    RecordAndStop(10'000);
    const std::string name = File("ten seconds.wav");
    Save(name);

    EXPECT_TRUE(dialogs.Messages.empty());
    const std::vector<std::uint8_t> file = ReadBytes(name);
    ASSERT_EQ(file.size(), 44u + 441'000u);
    EXPECT_EQ(file, FileBytes(MakeWavHeader(22050, 441'000), BytesOf(program.RecordedData)));
    EXPECT_EQ(Screen(), ScreenOf(name + " Saved."));
    // Saving changes neither the mode nor the recording.
    EXPECT_EQ(program.Mode, OperatingMode::IdleWithRecording);
    EXPECT_EQ(program.RecordedBytes, 441'000u);
}

TEST_F(WavSaveTest, HeaderKeepsTheRecordingsRateAfterTheRateBarMoved) {
    RecordAndStop(1000);
    program.Form.TrackBar3.SetPosition(11);  // 44100 Hz
    ASSERT_EQ(program.SampleRate, 44100);
    const std::string name = File("moved.wav");
    Save(name);

    const WavHeader header = HeaderOf(name);
    EXPECT_EQ(header.nSamplesPerSec, 22050u);
    EXPECT_EQ(header.nAvgBytesPerSec, 44100u);
    Load(name);
    EXPECT_EQ(program.SampleRate, 22050);
    EXPECT_EQ(program.Form.TrackBar3.Position(), 5);
}

TEST_F(WavSaveTest, BlockWriterWritesAnEmptySpanAsAHeaderAlone) {
    RecordAndStop(200);
    const std::string name = File("empty.wav");
    EXPECT_TRUE(WriteWavBlock(program, name, {}));
    EXPECT_EQ(ReadBytes(name), FileBytes(MakeWavHeader(22050, 0), {}));
    EXPECT_TRUE(dialogs.Messages.empty());
}

// A path far longer than 255 characters, with a folder per step, is used whole.
TEST_F(WavSaveTest, LongPathsAreWrittenAndReadWhole) {
    RecordAndStop(500);
    std::filesystem::path folder = dir.File("");
    for (int i = 0; i < 12; ++i) folder /= std::string(40, static_cast<char>('a' + i));
    std::filesystem::create_directories(folder);
    const std::string name = (folder / "recording.wav").string();
    ASSERT_GT(name.size(), 500u);
    const std::vector<std::uint8_t> recorded = BytesOf(program.RecordedData);
    Save(name);

    EXPECT_TRUE(dialogs.Messages.empty());
    EXPECT_EQ(Screen(), ScreenOf(name + " Saved."));
    // Nothing was written under a cut name.
    EXPECT_EQ(std::filesystem::directory_iterator(folder)->path().string(), name);
    program.Form.StartOscBtn.Click();  // starting the scope forgets the recording
    ASSERT_FALSE(program.RecordedData);
    Load(name);
    EXPECT_TRUE(dialogs.Messages.empty());
    EXPECT_EQ(BytesOf(program.RecordedData), recorded);
    EXPECT_EQ(Screen(), ScreenOf(name + " Loaded 22050 bytes. (0.50 seconds)"));
}

// Keeps the file size limit low for one test, with the signal ignored so that the
// write past it fails instead of ending the process.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit saved_{};
    sighandler_t oldHandler_{};
};

struct FailedSave {
    const char* what;
    std::string name;
    const char* recordingText;
    const char* blockText;
    bool limitSize;
};

// Each failing step: the message names it, the status line says the file was not
// saved, and no half-written file is left under the name.
TEST_F(WavSaveTest, FailedStepsAreNamedAndLeaveNoPartOfTheFile) {
    RecordAndStop(1000);
    const FailedSave cases[] = {
        {"missing folder", File("no such folder/a.wav"), "Error rewrite ", "Error rewrite ", false},
        {"folder named as the file", File(""), "Error rewrite ", "Error rewrite ", false},
        {"full device", "/dev/full", "Error write ", "Error write h", false},
        {"disk full after the header", File("cut.wav"), "Error write ", "Error write c", true},
    };
    for (const FailedSave& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.Messages.clear();
        {
            std::optional<FileSizeLimit> limit;
            if (c.limitSize) limit.emplace(1000);
            Save(c.name);
            EXPECT_FALSE(WriteWavBlock(program, c.name, program.RecordedData.Bytes()));
        }
        EXPECT_EQ(dialogs.Messages,
                  (std::vector<std::string>{c.recordingText + c.name, c.blockText + c.name}));
        EXPECT_EQ(Screen(), ScreenOf(c.name + " not saved."));
        EXPECT_FALSE(std::filesystem::is_regular_file(c.name));
    }
    // The device the user named is not removed.
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
    EXPECT_EQ(program.Mode, OperatingMode::IdleWithRecording);
    EXPECT_EQ(program.RecordedBytes, 44'100u);
}

}  // namespace
