// The file-type table, its filter text in both forms, and the dialogs that Save and
// Load run: their filter and their starting folder.
#include <gtest/gtest.h>

#include "program/files/file_types.h"
#include "program/files_fixture.h"

namespace {

// The filter field holds the table form, description and pattern separated by bars; the desktop
// field holds the same choices joined by ";;" with the patterns in parentheses.
struct FilterCase {
    std::uint32_t type;
    bool withAllFiles;
    const char* filter;
    const char* desktop;
};

TEST(FileTypes, FilterTextsInTheTableFormAndTheDesktopForm) {
    // Type 40 has no entry of its own: its description is made from the number and its extension
    // is empty, which leaves the pattern "*.". The desktop form lists WAV in both letter cases,
    // for case-sensitive file names, and turns "*.*" into "*", which also matches names without a
    // dot.
    const FilterCase cases[] = {
        {WavFileType, true, "Audio File (*.WAV)|*.WAV|All files (*.*)|*.*",
         "Audio File (*.WAV *.wav);;All files (*)"},
        {WavFileType, false, "Audio File (*.WAV)|*.WAV", "Audio File (*.WAV *.wav)"},
        {40, false, "file of type 40 (*.)|*.", "file of type 40 (*.)"},
        {40, true, "file of type 40 (*.)|*.|All files (*.*)|*.*",
         "file of type 40 (*.);;All files (*)"},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(BuildFileFilter(c.type, c.withAllFiles), c.filter);
        // Converts the expected text, not the result of BuildFileFilter, so a fault in one
        // function does not show up as a fault in the other.
        EXPECT_EQ(DesktopFileFilter(c.filter), c.desktop);
    }
    EXPECT_EQ(FileTypeExtension(WavFileType), "WAV");
    EXPECT_EQ(FileTypeDescription(WavFileType), "Audio File");
    EXPECT_EQ(FileTypeExtension(40), "");
    EXPECT_EQ(FileTypeDescription(40), "file of type 40");
}

// The open dialog keeps the audio file first, as its default, and lists the sound
// files of other programs beside it.
TEST(FileTypes, OpenDialogListsOtherSoundFilesAfterTheAudioFile) {
    const std::string filter = OpenDialogFilter();
    // rfind with start 0 can match only at the very beginning, so this is a prefix test.
    EXPECT_EQ(filter.rfind("Audio File (*.WAV *.wav);;Other sound files (", 0), 0u) << filter;
    EXPECT_TRUE(filter.ends_with(");;All files (*)")) << filter;
    for (const char* pattern : {"*.flac", "*.ogg", "*.opus", "*.mp3", "*.aiff", "*.FLAC"})
        EXPECT_NE(filter.find(pattern), std::string::npos) << pattern;
}

// In the first text "All files" has no pattern after it and is left out. In the second the
// description has no parentheses, so the pattern is added, and once only because it is already in
// lower case.
TEST(FileTypes, DesktopFormDropsADescriptionThatLostItsPattern) {
    EXPECT_EQ(DesktopFileFilter("Sound (*.SND)|*.SND|All files (*.*)"), "Sound (*.SND *.snd)");
    EXPECT_EQ(DesktopFileFilter("Sound|*.snd"), "Sound (*.snd)");
}

class FileDialogsTest : public FilesFixture {};

TEST_F(FileDialogsTest, BothDialogsStartInTheDataDirectoryEveryTime) {
    program.DataDirectory = dir.File("").string();
    RecordAndStop(200);
    // With no answers in the script, each dialog is cancelled.
    program.Form.SaveBtn.Click();
    // The second save shows that the starting folder is the same again after an earlier dialog.
    program.Form.SaveBtn.Click();
    program.Form.LoadBtn.Click();

    FileDialogRequest save{FileDialogRequest::Kind::Save, "Audio File (*.WAV *.wav);;All files (*)",
                           program.DataDirectory};
    FileDialogRequest open = save;
    open.DialogKind = FileDialogRequest::Kind::Open;
    open.Filter = OpenDialogFilter();
    // Compares the requests in order, so a missing, extra or swapped dialog fails as well.
    EXPECT_EQ(dialogs.FileDialogs, (std::vector<FileDialogRequest>{save, save, open}));
}

TEST_F(FileDialogsTest, CancelledDialogsWriteNothingAndKeepTheRecording) {
    RecordAndStop(200);
    // Screen and recording are taken before the clicks, to be compared afterwards.
    const std::vector<TColor> screen = Screen();
    const SampleBlock recording = program.RecordedData;
    program.Form.SaveBtn.Click();
    program.Form.LoadBtn.Click();

    // Proves that both dialogs really ran; without it, buttons that did nothing would pass the
    // checks below.
    EXPECT_EQ(dialogs.FileDialogs.size(), 2u);
    EXPECT_TRUE(dialogs.Messages.empty());
    EXPECT_EQ(Screen(), screen);
    EXPECT_EQ(program.RecordedData, recording);
    EXPECT_EQ(program.Mode, OperatingMode::IdleWithRecording);
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("")));
}

}  // namespace
