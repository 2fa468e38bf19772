// Load through LoadBtn: a saved recording comes back with the same bytes, rate and
// length and is shown from memory; the file's rate becomes the program's; every file
// the reader refuses gets the one message and changes nothing; a load stops a
// running recording first and keeps it; the longest recording the program makes loads.
#include "program/files/wav_load.h"

#include <cstring>
#include <functional>

#include "program/files/wav_save.h"
#include "program/files_fixture.h"
#include "wav/wav_reader.h"

namespace {

using wavtest::TestSound;

class WavLoadTest : public FilesFixture {
  protected:
    // A file of this program's format with `bytes` bytes of test sound at `rate`.
    std::string CanonicalFile(const std::string& name, std::uint32_t rate, std::size_t bytes) {
        return WriteFile(name, MakeWavHeader(rate, static_cast<std::uint32_t>(bytes)),
                         TestSound(bytes / 2));
    }
};

TEST_F(WavLoadTest, SavedRecordingLoadsBackWithItsBytesRateAndLengthAndIsShown) {
    RecordAndStop(2000);
    const std::vector<std::uint8_t> recorded = BytesOf(program.RecordedData);
    const std::string name = File("round trip.wav");
    Save(name);
    // Starting the scope forgets the recording; the scope then runs at another rate.
    program.Form.StartOscBtn.Click();
    program.Form.TrackBar3.SetPosition(1);
    ASSERT_EQ(program.SampleRate, 8000);
    ASSERT_EQ(program.Mode, OperatingMode::ScopeRunning);
    Load(name);

    EXPECT_TRUE(dialogs.Messages.empty());
    EXPECT_EQ(program.Mode, OperatingMode::IdleWithRecording);
    EXPECT_EQ(program.SampleRate, 22050);
    EXPECT_EQ(program.Form.TrackBar3.Position(), 5);
    EXPECT_EQ(program.RecordedBytes, 88'200u);
    EXPECT_EQ(program.RecordedSeconds, 2.0);
    EXPECT_EQ(BytesOf(program.RecordedData), recorded);
    EXPECT_EQ(program.RecordingCopy, program.RecordedData);
    EXPECT_EQ(program.ShowData, program.RecordedData);
    EXPECT_EQ(program.RecordingCopyBytes, 88'200);
    EXPECT_EQ(program.Audio.PlaybackFormat.nSamplesPerSec, 22050u);
    EXPECT_EQ(program.Audio.PlaybackBufferDesc.dwBufferBytes, 88'200u);
    EXPECT_EQ(Screen(), ScreenOf(name + " Loaded 88200 bytes. (2.00 seconds)"));
    const FormControls& f = program.Form;
    EXPECT_EQ(f.ScrollBar1.Max(), 88'200);
    EXPECT_EQ(f.ScrollBar1.Position(), 0);
    EXPECT_TRUE(f.SaveBtn.Enabled());
    EXPECT_EQ(f.PlaySoundBtn.Caption(), "Play:88200");
    EXPECT_TRUE(program.ShowFromMemory);

    // The recorded view reads its page from the loaded samples.
    program.Mode = OperatingMode::ShowingRecording;
    Tick(20);
    ASSERT_GT(program.SampleCount, 100);
    EXPECT_EQ(0, std::memcmp(program.ScopeBuffer.Bytes(), recorded.data(), 200));

    // Saved again, the file is the same byte for byte.
    const std::string again = File("again.wav");
    WriteRecordingWav(program, again);
    EXPECT_EQ(wavtest::ReadBytes(again), wavtest::ReadBytes(name));
}

TEST_F(WavLoadTest, FilesRateBecomesTheProgramsRate) {
    const std::string name = CanonicalFile("44100.wav", 44100, 441'000);
    Load(name);

    EXPECT_EQ(program.SampleRate, 44100);
    EXPECT_EQ(program.Form.TrackBar3.Position(), 11);
    EXPECT_EQ(program.RecordedSeconds, 5.0);
    EXPECT_EQ(BytesOf(program.RecordedData), TestSound(220'500));
    EXPECT_EQ(Screen(), ScreenOf(name + " Loaded 441000 bytes. (5.00 seconds)"));
}

// The status line takes its seconds from nAvgBytesPerSec, the length from the rate.
TEST_F(WavLoadTest, StatusSecondsComeFromTheAverageRateOrFromTheRateWhenItIsZero) {
    const struct {
        std::uint32_t average;
        const char* seconds;
    } cases[] = {{88'200, "0.50"}, {0, "1.00"}};
    for (const auto& c : cases) {
        WavHeader header = MakeWavHeader(22050, 44'100);
        header.nAvgBytesPerSec = c.average;
        const std::string name = WriteFile("average.wav", header, TestSound(22'050));
        Load(name);
        EXPECT_EQ(program.RecordedSeconds, 1.0);
        EXPECT_EQ(Screen(), ScreenOf(name + " Loaded 44100 bytes. (" + c.seconds + " seconds)"));
    }
}

struct RefusedFile {
    const char* what;
    std::function<void(WavHeader&)> spoil;
    std::size_t keptBytes = 44 + 1000;  // of the file
    // Why, for a damaged file.
    std::string why = "";
};

// Every file the reader cannot take gets the one message; the recording, its copy,
// the view, the rate and the marks stay as they were, and Mode becomes 7.
TEST_F(WavLoadTest, RefusedFilesChangeNothing) {
    RecordAndStop(1000);
    program.MarkBegin = 100;
    program.MarkEnd = 300;
    program.Form.TrackBar3.SetPosition(11);  // the bar moved since the recording
    const SampleBlock recording = program.RecordedData;
    const std::vector<std::uint8_t> recorded = BytesOf(recording);
    const std::vector<TColor> screen = Screen();

    auto expectUnchanged = [&](const std::string& name, const std::string& why = "") {
        EXPECT_EQ(dialogs.Messages,
                  std::vector<std::string>{"error - sorry, cannot open this file \"" + name + "\"" +
                                           (why.empty() ? "" : ": " + why)});
        EXPECT_EQ(program.RecordedData, recording);
        EXPECT_EQ(program.RecordingCopy, recording);
        EXPECT_FALSE(program.ShowData);
        EXPECT_FALSE(program.ShowFromMemory);
        EXPECT_EQ(BytesOf(recording), recorded);
        EXPECT_EQ(program.RecordedBytes, 44'100u);
        EXPECT_EQ(program.RecordedSeconds, 1.0);
        EXPECT_EQ(program.SampleRate, 44100);
        EXPECT_EQ(program.Form.TrackBar3.Position(), 11);
        EXPECT_EQ(program.Audio.PlaybackFormat.nSamplesPerSec, 22050u);
        EXPECT_EQ(program.MarkBegin, 100);
        EXPECT_EQ(program.MarkEnd, 300);
        EXPECT_EQ(program.Mode, OperatingMode::IdleWithRecording);
        EXPECT_EQ(Screen(), screen);
        dialogs.Messages.clear();
    };

    const RefusedFile spoiled[] = {
        {"rate 0", [](WavHeader& h) { h.nSamplesPerSec = 0; }},
        {"not PCM", [](WavHeader& h) { h.wFormatTag = 3; }},
        {"data beyond the file", [](WavHeader& h) { h.dataSize += 2; }, 44 + 1000,
         "the data chunk says 1002 bytes of sound, but the file ends 1000 bytes after its start"},
        {"truncated header", [](WavHeader&) {}, 20},
        {"empty file", [](WavHeader&) {}, 0},
    };
    for (const RefusedFile& c : spoiled) {
        SCOPED_TRACE(c.what);
        WavHeader header = MakeWavHeader(22050, 1000);
        c.spoil(header);
        std::vector<std::uint8_t> file = wavtest::FileBytes(header, TestSound(500));
        file.resize(c.keptBytes);
        const std::string name = File(std::string(c.what) + ".wav");
        wavtest::WriteBytes(name, file);
        Load(name);
        expectUnchanged(name, c.why);
    }

    // Larger than any recording the program makes, without taking the disk space.
    const std::string tooLarge = WriteFile("too large.wav", MakeWavHeader(192000, 230'400'002), {});
    std::filesystem::resize_file(tooLarge, 44 + 230'400'002);
    Load(tooLarge);
    expectUnchanged(tooLarge, std::string(WavTooLongWhy));
    for (const std::string& name : {File("missing.wav"), File("")}) {
        SCOPED_TRACE(name);
        Load(name);
        expectUnchanged(name);
    }
}

TEST_F(WavLoadTest, RefusedLoadKeepsTheViewOfTheLastLoad) {
    const std::string good = CanonicalFile("good.wav", 22050, 4000);
    Load(good);
    const SampleBlock shown = program.ShowData;
    Load(File("missing.wav"));

    EXPECT_EQ(program.ShowData, shown);
    EXPECT_TRUE(program.ShowFromMemory);
    EXPECT_EQ(program.RecordingCopyBytes, 4000);
    program.Mode = OperatingMode::ShowingRecording;
    Tick(20);
    ASSERT_GT(program.SampleCount, 100);
    EXPECT_EQ(0, std::memcmp(program.ScopeBuffer.Bytes(), TestSound(2000).data(), 200));
}

TEST_F(WavLoadTest, LoadDuringARecordingStopsItFirstAndKeepsIt) {
    Record(1000);
    Load(File("missing.wav"));

    EXPECT_EQ(program.Mode, OperatingMode::IdleWithRecording);
    EXPECT_EQ(program.RecordedBytes, 44'100u);
    EXPECT_TRUE(IsRamp(program.RecordedData.Samples()));
    DWORD status = 1;
    ASSERT_EQ(program.Audio.CaptureBuffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);

    // A file chosen during a recording replaces the stopped recording.
    program.Form.StartOscBtn.Click();
    Record(1000);
    Load(CanonicalFile("chosen.wav", 8000, 800));
    EXPECT_EQ(program.Mode, OperatingMode::IdleWithRecording);
    EXPECT_EQ(program.RecordedBytes, 800u);
    EXPECT_EQ(program.SampleRate, 8000);
}

// 600 seconds at 192,000 Hz, the longest recording the program makes, loads; the
// view of its last page reads nothing past the end.
TEST_F(WavLoadTest, LongestRecordingTheProgramMakesLoads) {
    constexpr std::uint32_t bytes = 230'400'000;
    const std::string name = WriteFile("longest.wav", MakeWavHeader(192000, bytes), {});
    std::filesystem::resize_file(name, 44 + bytes);
    Load(name);

    ASSERT_TRUE(dialogs.Messages.empty());
    EXPECT_EQ(program.RecordedBytes, bytes);
    EXPECT_EQ(program.RecordedSeconds, 600.0);
    EXPECT_EQ(program.SampleRate, 192000);
    EXPECT_EQ(program.Form.TrackBar3.Position(), 26);
    EXPECT_EQ(program.Form.ScrollBar1.Max(), static_cast<int>(bytes));
    EXPECT_EQ(Screen(), ScreenOf(name + " Loaded 230400000 bytes. (600.00 seconds)"));
    program.Mode = OperatingMode::ShowingRecording;
    program.Form.ScrollBar1.SetPosition(static_cast<int>(bytes) - 1000);
    Tick(20);
    EXPECT_LE(program.SampleCount, 500);
}

}  // namespace
