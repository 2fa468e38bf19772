/*
 * Checks how error texts are read, trimmed, collected and reported. The message file tests write a
 * small file of fixed-size records and read it back by number, directly and through the
 * MessageFileName setting. The reporting tests push and latch texts, then let ShowErrors pass them
 * to a recording window or, in quiet mode, to QuietErrorText. After ShowErrors the latch and the
 * stack are empty and the byte count is back at zero.
 */
#include "support/error_reporting.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Records what ShowErrors reports, newest first.
class RecordingWindow final : public ErrorWindow {
  public:
    int Shown = 0;
    std::string Caption;
    std::vector<std::string> Lines;

    // Copies the texts during the call, because ShowErrors releases its records and the tests look
    // at the lines only after it has returned.
    void ShowErrorWindow(const std::string& caption, const HardStack& stack) override {
        ++Shown;
        Caption = caption;
        Lines.clear();
        // Index 0 is the oldest record, so counting down gives newest first. An empty stack leaves
        // Lines empty.
        for (int n = stack.Count() - 1; n >= 0; --n) {
            Lines.push_back(FromShortStringRecord(
                {stack.ItemPtr(n), static_cast<std::size_t>(stack.RecordSize())}));
        }
    }
};

class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "osc-support-XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs a writable buffer and
        // not a constant string.
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

// Fills text up with blanks to exactly size bytes, and would cut a longer one, so that record n of
// the file starts at byte n * size.
std::string Padded(const std::string& text, std::size_t size = 50) {
    std::string record = text;
    record.resize(size, ' ');
    return record;
}

class MessageFileTest : public testing::Test {
  protected:
    void SetUp() override {
        std::ofstream out(file, std::ios::binary);
        // Record 0 is blank, record 1 starts at byte 50, record 2 at byte 100, and record 3 has
        // only 5 of its 50 bytes.
        out << Padded("") << Padded("   Hello world   ") << Padded(std::string(50, 'x'))
            << "short";  // record 3 is cut off by the end of the file
    }
    TempDir dir;
    const std::string file = (dir.Path() / "messages.dat").string();
};

TEST_F(MessageFileTest, RecordsAreReadByNumberAndTrimmed) {
    EXPECT_EQ(ReadMessageRecord(file, 50, 1), "Hello world");
    EXPECT_EQ(ReadMessageRecord(file, 50, 2), std::string(50, 'x'));
    // With 25-byte records, number 2 starts at byte 2 * 25 = 50, the same place as record 1 of 50
    // bytes, and the text fits into those 25 bytes.
    EXPECT_EQ(ReadMessageRecord(file, 25, 2), "Hello world") << "record 2 of 25 bytes";
}

TEST_F(MessageFileTest, ReadFailuresBecomeTheErrorText) {
    const std::string missing = (dir.Path() / "missing.dat").string();
    const std::string directory = dir.Path().string();
    struct Case {
        std::string fileName;
        int index;
        int err;
    };
    // Codes 2, 22 and 21 are the system's errors for a missing file, an invalid argument and a
    // directory. A record cut off by the end of the file (3) and one wholly beyond it (9) both
    // give 100.
    for (const Case& test : std::vector<Case>{
             {missing, 5, 2}, {file, 3, 100}, {file, 9, 100}, {file, -1, 22}, {directory, 1, 21}}) {
        EXPECT_EQ(ReadMessageRecord(test.fileName, 50, test.index),
                  "error reading message file \"" + test.fileName + "\" - index " +
                      std::to_string(test.index) + " err " + std::to_string(test.err));
    }
    // The name alone has 301 characters, so the error text must be cut to the 255 that a short
    // string holds.
    const std::string longName = "/" + std::string(300, 'n');
    EXPECT_EQ(ReadMessageRecord(longName, 50, 1).size(), 255u);
}

TEST_F(MessageFileTest, ReadMessageUsesTheMessageFileSetting) {
    ErrorReporting errors;
    errors.MessageFileName = (dir.Path() / "missing.dat").string();
    // The file is missing, so any attempt to read it would return an error text instead of
    // nothing.
    EXPECT_EQ(errors.ReadMessage(0), "") << "index 0 must not open the file";
    errors.MessageFileName = file;
    EXPECT_EQ(errors.ReadMessage(1), "Hello world");
    errors.MessageFileName.clear();
    EXPECT_EQ(errors.ReadMessage(41), "error reading message file \"\" - index 41 err 2");
}

TEST(ShortStringTest, SpaceStringAndTrimSpaces) {
    // The length is held between 1 and 255: 0 and -7 give one blank, 1000 gives 255.
    for (const auto& [n, length] : std::vector<std::pair<int, std::size_t>>{
             {0, 1}, {1, 1}, {50, 50}, {-7, 1}, {255, 255}, {1000, 255}}) {
        EXPECT_EQ(SpaceString(n), std::string(length, ' ')) << n;
    }
    // Only blanks at the ends go. Inner blanks and the leading tab stay.
    for (const auto& [text, trimmed] : std::vector<std::pair<std::string, std::string>>{
             {"  a b  ", "a b"}, {"", ""}, {"    ", ""}, {"\tx ", "\tx"}, {"x", "x"}}) {
        EXPECT_EQ(TrimSpaces(text), trimmed) << '"' << text << '"';
    }
}

class ErrorReportingTest : public testing::Test {
  protected:
    RecordingWindow window;
    // The window is declared first, so that it outlives the reporting object that was given its
    // address.
    ErrorReporting errors{&window};
};

TEST_F(ErrorReportingTest, HasErrorsFollowsLatchStackAndMute) {
    EXPECT_FALSE(errors.HasErrors());
    errors.PushError("A");
    EXPECT_TRUE(errors.HasErrors());
    // Muting hides the stack from HasErrors but not the latch, which is why the latched C turns it
    // true again.
    errors.ErrorStackMuted = 1;
    EXPECT_FALSE(errors.HasErrors());
    errors.LatchError("C");
    EXPECT_TRUE(errors.HasErrors());
    errors.ResetErrors();
    EXPECT_FALSE(errors.HasErrors());
    // Stack and latch are looked at directly, because HasErrors alone could be false just through
    // the mute.
    EXPECT_TRUE(errors.ErrorStack().Empty());
    EXPECT_EQ(errors.LatchedError(), "");
}

TEST_F(ErrorReportingTest, QuietErrorsKeepsOnlyTheNewestText) {
    errors.QuietErrors = true;
    errors.PushError("A");
    errors.PushError("B");
    errors.LatchError("  C  ");
    errors.ShowErrors();
    EXPECT_EQ(window.Shown, 0);
    // The latched text is newer than A and B, and it arrives without its outer blanks.
    EXPECT_EQ(errors.QuietErrorText, "C");
    EXPECT_FALSE(errors.HasErrors());
    EXPECT_TRUE(errors.ErrorStack().Empty());
    EXPECT_EQ(errors.AllocatedBytes, 0);

    // Nothing to report: an empty text, and no refusal left behind.
    errors.ShowErrors();
    EXPECT_EQ(errors.QuietErrorText, "");
    EXPECT_FALSE(errors.HasErrors());
}

TEST_F(ErrorReportingTest, FullStackStillReportsItsRefusal) {
    // One push more than the stack holds: the last text is refused and lost, and the refusal is
    // latched in its place.
    for (int i = 0; i < ErrorReporting::ErrorStackCapacity + 1; ++i) {
        errors.PushError("text " + std::to_string(i));
    }
    EXPECT_EQ(errors.ErrorStack().Count(), ErrorReporting::ErrorStackCapacity);
    EXPECT_EQ(errors.LatchedError(), "Wk Hard stack over");

    errors.ShowErrors();
    ASSERT_EQ(window.Shown, 1);
    // The refusal is shown on top of a full stack, so the list handed to the window must have room
    // for one record beyond ErrorStackCapacity.
    ASSERT_EQ(window.Lines.size(), std::size_t{ErrorReporting::ErrorStackCapacity + 1});
    EXPECT_EQ(window.Lines.front(), "Wk Hard stack over");
    EXPECT_EQ(window.Lines.back(), "text 0");
    EXPECT_FALSE(errors.HasErrors());
    EXPECT_EQ(errors.AllocatedBytes, 0);
}

TEST_F(ErrorReportingTest, LongTextsAreCutTo255Characters) {
    const std::string longText(400, 'L');
    errors.PushError(longText);
    errors.LatchError(longText);
    EXPECT_EQ(errors.LatchedError(), std::string(255, 'L'));
    errors.ShowErrors();
    // Newest first puts the latched text at 0, so index 1 is the pushed one. Both ways in cut 400
    // characters to 255.
    ASSERT_EQ(window.Lines.size(), 2u);
    EXPECT_EQ(window.Lines[1], std::string(255, 'L'));
}

}  // namespace
