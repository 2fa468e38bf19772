// A recording that was never saved is not thrown away without asking: starting the
// scope, a new recording, a load and closing the window ask "Discard the unsaved
// recording of n seconds?", and Save, Discard and Cancel each do what they say.
#include "program/files/unsaved_recording.h"

#include <functional>

#include "program/files_fixture.h"
#include "program/view/middle_edits.h"
#include "samples/middle_edit.h"
#include "wav/wav_writer.h"

namespace {

class UnsavedRecording : public FilesFixture {
  protected:
    // A second file to load: a tenth of a second at 22050 Hz.
    std::string OtherFile() {
        const std::string path = File("other.wav");
        EXPECT_EQ(WriteWavFile(path, 22050, wavtest::TestSound(2205)), WavWriteStep::None);
        return path;
    }
};

// What the user does that would throw the recording away, and how to tell that it
// went on.
struct Action {
    const char* name;
    // Runs the action; the open dialog answers `load` when it asks. The close's
    // answer is whether the window may close.
    std::function<bool(Program&, ScriptedDialogs&, const std::string& load)> run;
    std::function<bool(const Program&)> wentOn;
};

const Action Actions[] = {
    {"start_scope",
     [](Program& program, ScriptedDialogs&, const std::string&) {
         program.Form.StartOscBtn.Click();
         return true;
     },
     [](const Program& program) { return program.Mode == OperatingMode::ScopeRunning; }},
    {"new_recording",
     [](Program& program, ScriptedDialogs&, const std::string&) {
         program.Form.RecordBtn.Click();
         return true;
     },
     [](const Program& program) { return program.Mode == OperatingMode::Recording; }},
    {"load",
     [](Program& program, ScriptedDialogs& dialogs, const std::string& load) {
         dialogs.FileAnswers.push_back(load);
         program.Form.LoadBtn.Click();
         return true;
     },
     [](const Program& program) { return program.RecordedBytes == 4410; }},
    {"close",
     [](Program& program, ScriptedDialogs&, const std::string&) {
         return MayDiscardRecording(program);
     },
     nullptr},
};

enum class Reply { Discard, Cancel, SaveAs, SaveCancelled, SaveFails };

struct UnsavedCase {
    Action action;
    Reply reply;
};

void PrintTo(const UnsavedCase& c, std::ostream* os) {
    *os << c.action.name << " reply " << static_cast<int>(c.reply);
}

class UnsavedAnswers : public UnsavedRecording, public testing::WithParamInterface<UnsavedCase> {};

TEST_P(UnsavedAnswers, EachAnswerDoesWhatItSays) {
    const UnsavedCase& c = GetParam();
    const std::string load = OtherFile();
    RecordAndStop(1500);
    const std::vector<std::uint8_t> recorded = BytesOf(program.RecordedData);
    const std::uint32_t bytes = program.RecordedBytes;
    const std::string saved = File("kept.wav");
    switch (c.reply) {
        case Reply::Discard:
            dialogs.QuestionAnswers.push_back(UnsavedAnswer::Discard);
            break;
        case Reply::Cancel:
            dialogs.QuestionAnswers.push_back(UnsavedAnswer::Cancel);
            break;
        case Reply::SaveAs:
            dialogs.QuestionAnswers.push_back(UnsavedAnswer::Save);
            dialogs.FileAnswers.push_back(saved);
            break;
        case Reply::SaveCancelled:
            dialogs.QuestionAnswers.push_back(UnsavedAnswer::Save);
            dialogs.FileAnswers.push_back(std::nullopt);
            break;
        case Reply::SaveFails:
            dialogs.QuestionAnswers.push_back(UnsavedAnswer::Save);
            dialogs.FileAnswers.push_back(File("no such folder/kept.wav"));
            break;
    }
    const bool closes = c.action.run(program, dialogs, load);

    ASSERT_EQ(dialogs.Questions.size(), 1u);
    EXPECT_EQ(dialogs.Questions[0], "Discard the unsaved recording of 1.50 seconds?");
    const bool goesOn = c.reply == Reply::Discard || c.reply == Reply::SaveAs;
    EXPECT_EQ(c.action.wentOn ? c.action.wentOn(program) : closes, goesOn);
    if (c.reply == Reply::SaveAs) {
        EXPECT_EQ(wavtest::ReadBytes(saved).size(), WavHeaderBytes + bytes);
    }
    if (c.reply == Reply::SaveFails) {
        EXPECT_EQ(dialogs.Messages.size(), 1u);
    }
    if (!goesOn) {
        // Nothing was lost and nothing moved on: the recording is there, still unsaved.
        EXPECT_EQ(program.Mode, OperatingMode::IdleWithRecording);
        EXPECT_EQ(program.RecordedBytes, bytes);
        EXPECT_EQ(BytesOf(program.RecordedData), recorded);
        dialogs.QuestionAnswers.push_back(UnsavedAnswer::Cancel);
        EXPECT_FALSE(MayDiscardRecording(program));
    }
}

std::vector<UnsavedCase> AllCases() {
    std::vector<UnsavedCase> cases;
    for (const Action& action : Actions) {
        for (const Reply reply : {Reply::Discard, Reply::Cancel, Reply::SaveAs,
                                  Reply::SaveCancelled, Reply::SaveFails}) {
            cases.push_back({action, reply});
        }
    }
    return cases;
}

std::string CaseName(const testing::TestParamInfo<UnsavedCase>& info) {
    static const char* const replies[] = {"discard", "cancel", "save", "save_cancelled",
                                          "save_fails"};
    return std::string(info.param.action.name) + "_" + replies[static_cast<int>(info.param.reply)];
}

INSTANTIATE_TEST_SUITE_P(Actions, UnsavedAnswers, testing::ValuesIn(AllCases()), CaseName);

TEST_F(UnsavedRecording, SavedOrLoadedAndNotEditedSinceIsNotAskedAbout) {
    // No recording yet.
    EXPECT_TRUE(MayDiscardRecording(program));
    RecordAndStop(1000);
    Save(File("take.wav"));
    program.Form.StartOscBtn.Click();
    EXPECT_EQ(program.Mode, OperatingMode::ScopeRunning);

    Load(File("take.wav"));
    ASSERT_EQ(program.RecordedBytes, 44100u);
    program.Form.RecordBtn.Click();
    EXPECT_EQ(program.Mode, OperatingMode::Recording);
    EXPECT_TRUE(dialogs.Questions.empty());

    // A loaded recording that is edited is unsaved again, until it is saved.
    program.Form.RecordBtn.Click();
    Load(File("take.wav"));
    program.Form.ShowBtn.Click();
    ASSERT_EQ(program.Mode, OperatingMode::ShowingRecording);
    program.MarkBegin = 100;
    program.MarkEnd = 5000;
    EditMiddle(program, MiddleEdit::Zero);
    dialogs.QuestionAnswers.push_back(UnsavedAnswer::Cancel);
    EXPECT_FALSE(MayDiscardRecording(program));
    EXPECT_EQ(dialogs.Questions.size(), 1u);
    Save(File("edited.wav"));
    EXPECT_TRUE(MayDiscardRecording(program));
    EXPECT_EQ(dialogs.Questions.size(), 1u);
}

TEST_F(UnsavedRecording, DiscardedOnceIsNotAskedAboutAgain) {
    RecordAndStop(500);
    dialogs.QuestionAnswers.push_back(UnsavedAnswer::Discard);
    program.Form.RecordBtn.Click();  // a new recording: the old one is given up
    ASSERT_EQ(program.Mode, OperatingMode::Recording);
    // Closing while recording loses nothing the user has not agreed to lose.
    EXPECT_TRUE(MayDiscardRecording(program));
    EXPECT_EQ(dialogs.Questions.size(), 1u);
}

}  // namespace
