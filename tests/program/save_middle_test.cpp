// Save Middle through the pop-up menu: which marks it writes, the file it leaves
// (read back byte by byte), and that the marks are cleared once the dialog ran.
#include "program/view/save_middle.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "program/view_fixture.h"
#include "wav/wav_header.h"

namespace {

namespace P = PopupItem;

// A file that cannot be opened gives an empty vector, so a missing file fails the caller's size
// check before any byte past the end is read.
std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Samples 0, 1, 2, ...: every byte of a span tells where it came from.
std::vector<std::int16_t> Counting(std::size_t count) {
    std::vector<std::int16_t> s(count);
    // For 3000 samples the values run from -5000 to 15993. They fit 16 bits and none repeats, so a
    // span shifted by even one sample compares unequal.
    for (std::size_t k = 0; k < count; ++k) s[k] = static_cast<std::int16_t>(k * 7 - 5000);
    return s;
}

class SaveMiddleTest : public ViewFixture {
  protected:
    void SetUp() override {
        ViewFixture::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        directory = std::filesystem::temp_directory_path() /
                    ("osc-save-middle-" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory);
        Loaded(Counting(3000));
        Show();
    }
    // googletest also runs this after a failed ASSERT in the body, so the written files go in that
    // case too.
    void TearDown() override { std::filesystem::remove_all(directory); }

    std::filesystem::path directory;
};

// One pair of marks as a half-open span: B is the first sample written, E the first one left out.
struct SaveCase {
    const char* Name;
    std::int32_t B;
    std::int32_t E;
    std::int32_t CopyBytes;  // RecordingCopyBytes; -1: as loaded
    bool CopyForgotten;
    bool Writes;  // asks for a name, writes samples B .. E - 1 and clears the marks
};

// PrintToStringParamName builds the test name from this text, so Name must be unique within the
// table and hold only letters, digits and underscores.
void PrintTo(const SaveCase& c, std::ostream* os) {
    *os << c.Name;
}

class SaveSpanTest : public SaveMiddleTest, public testing::WithParamInterface<SaveCase> {};

// Over a recording of 3000 samples.
TEST_P(SaveSpanTest, WritesTheSpanOnlyWhenTheCopyHoldsIt) {
    const SaveCase& c = GetParam();
    // Only the count changes and the block keeps its 6000 bytes, so a refusal here comes from the
    // count.
    if (c.CopyBytes >= 0) program.RecordingCopyBytes = c.CopyBytes;
    if (c.CopyForgotten) program.RecordingCopy.Reset();
    program.MarkBegin = c.B;
    program.MarkEnd = c.E;
    const std::filesystem::path file = directory / "middle.wav";
    // The answer is queued even where no dialog is expected. A wrongly opened dialog would then go
    // on to write the file, and the checks below would catch it.
    dialogs.FileAnswers.push_back(file.string());
    RightClick(131, P::SaveMiddle);

    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(program.Mode, OperatingMode::ShowingRecording);
    if (!c.Writes) {
        EXPECT_TRUE(dialogs.FileDialogs.empty());
        EXPECT_FALSE(std::filesystem::exists(file));
        // A refused save is silent and leaves the marks as they were, unlike a cancelled or failed
        // one, which clears them.
        EXPECT_EQ(program.MarkBegin, c.B);
        EXPECT_EQ(program.MarkEnd, c.E);
        return;
    }
    EXPECT_EQ(program.MarkBegin, 0);
    EXPECT_EQ(program.MarkEnd, 0);
    const std::vector<std::uint8_t> bytes = FileBytes(file);
    // Two bytes per mono sample: marks 100 and 300 give 400. Equal marks give 0, and the file is
    // then the header alone.
    const auto dataBytes = static_cast<std::size_t>(2 * (c.E - c.B));
    ASSERT_EQ(bytes.size(), WavHeaderBytes + dataBytes);
    const WavHeader header =
        ParseWavHeader(std::span<const std::uint8_t, WavHeaderBytes>(bytes.data(), WavHeaderBytes));
    EXPECT_EQ(header.nSamplesPerSec, 22050u);
    EXPECT_EQ(header.nChannels, 1u);
    EXPECT_EQ(header.wBitsPerSample, 16u);
    EXPECT_EQ(header.dataSize, dataBytes);
    const std::vector<std::int16_t> all = Counting(3000);
    // Sample memory is compared directly with the file's bytes, which matches the WAV byte order
    // only on a little-endian machine.
    const auto* expected = reinterpret_cast<const std::uint8_t*>(all.data() + c.B);
    EXPECT_TRUE(
        std::equal(bytes.begin() + WavHeaderBytes, bytes.end(), expected, expected + dataBytes));
}

// The limits are missed by one sample: 3001 samples need 6002 bytes of 6000, and 1001 need 2002 of
// 2000. In the last case E - B is a harmless 7, but twice either mark overflows 32 bits, so
// checking the length alone would not refuse it.
INSTANTIATE_TEST_SUITE_P(
    Spans, SaveSpanTest,
    testing::Values(SaveCase{"Inside", 100, 300, -1, false, true},
                    SaveCase{"UpToTheEnd", 2000, 3000, -1, false, true},
                    SaveCase{"EqualMarksWriteAnEmptyDataPart", 500, 500, -1, false, true},
                    SaveCase{"EndBeforeBegin", 300, 100, -1, false, false},
                    SaveCase{"PastTheRecording", 100, 3001, -1, false, false},
                    SaveCase{"PastTheCopysBytes", 100, 1001, 2000, false, false},
                    SaveCase{"NoCopy", 100, 300, -1, true, false},
                    SaveCase{"BeginFromAClickLeftOfTheTrace", 2147483593, 2147483600, -1, false,
                             false}),
    testing::PrintToStringParamName());

TEST_F(SaveMiddleTest, CancelledDialogWritesNothingAndClearsTheMarks) {
    program.MarkBegin = 100;
    program.MarkEnd = 300;
    // No file name is queued, so the dialog ends as cancelled.
    RightClick(131, P::SaveMiddle);
    ASSERT_EQ(dialogs.FileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.FileDialogs[0].DialogKind, FileDialogRequest::Kind::Save);
    EXPECT_TRUE(std::filesystem::is_empty(directory));
    EXPECT_EQ(program.MarkBegin, 0);
    EXPECT_EQ(program.MarkEnd, 0);
}

// An edit before the save is in the file: Save Middle writes the working copy.
TEST_F(SaveMiddleTest, WritesTheEditedCopy) {
    program.MarkBegin = 0;
    program.MarkEnd = 2999;
    RightClick(131, P::ZeroMiddle1);
    // The edit covers the recording, then the end mark moves to 10 so that the save writes samples
    // 0 to 9, which are 20 bytes.
    program.MarkEnd = 10;
    const std::filesystem::path file = directory / "zeroed.wav";
    dialogs.FileAnswers.push_back(file.string());
    RightClick(131, P::SaveMiddle);
    const std::vector<std::uint8_t> bytes = FileBytes(file);
    ASSERT_EQ(bytes.size(), WavHeaderBytes + 20);
    std::int16_t first = 0;
    std::memcpy(&first, bytes.data() + WavHeaderBytes, 2);
    EXPECT_EQ(first, -4000);  // -5000 x 0.8
}

TEST_F(SaveMiddleTest, FileThatCannotBeCreatedIsReportedAndTheMarksAreCleared) {
    program.MarkBegin = 100;
    program.MarkEnd = 300;
    // The parent folder does not exist, so creating the file fails whatever rights the user
    // running the test has.
    const std::string name = (directory / "missing" / "middle.wav").string();
    dialogs.FileAnswers.push_back(name);
    RightClick(131, P::SaveMiddle);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Error rewrite " + name});
    EXPECT_EQ(program.MarkBegin, 0);
    EXPECT_EQ(program.MarkEnd, 0);
}

}  // namespace
