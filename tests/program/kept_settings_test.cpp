// The settings the program keeps: changed through the handlers, written when they
// change, taken back by the next program over the same store; the command line
// wins for its run without being written; values that cannot be used keep the
// defaults.
#include "program/shell/kept_settings.h"

#include <filesystem>

#include "program/analyser/analyser_view.h"
#include "program/analyser/spectrogram_view.h"
#include "program/analyser/spectrum_controls.h"
#include "program/files/file_dialogs.h"
#include "program/files/samples_export.h"
#include "program/measure/measure_keys.h"
#include "program/program_fixture.h"

namespace {

namespace fs = std::filesystem;

// One in-memory store is shared by the fixture's program and by each NextRun, so a test changes
// settings in the first program and looks for them in another that has nothing but the store to
// learn them from.
class KeptSettingsTest : public ProgramFixture {
  protected:
    // The store is attached before a test calls Start(), so values a test puts into it beforehand
    // are already there when the program starts.
    KeptSettingsTest() { program.Settings = &store; }

    // A second program over the same store and devices, started as the first was.
    struct NextRun {
        // Repeats the start for a second program. The store and the command line are set before
        // the form is loaded and FormCreate runs, and the arguments follow the program's name:
        // {"P", given} becomes {"oscilloscope", "P", given}.
        explicit NextRun(KeptSettingsTest& t, std::vector<std::string> arguments = {})
            : program{{t.clock, t.dialogs, t.sound, t.aboutBox, t.aboutSettings, t.opener}} {
            program.Settings = &t.store;
            program.CommandLine = {"oscilloscope"};
            program.CommandLine.insert(program.CommandLine.end(), arguments.begin(),
                                       arguments.end());
            LoadFormDescription(program.Form);
            WireHandlers(program);
            FormCreate(program);
            // The paint box gets its size before FormResize is called, so that the handler works
            // with 625 by 395.
            program.Form.PaintBox1.ClientWidth = 625;
            program.Form.PaintBox1.ClientHeight = 395;
            FormResize(program);
        }
        // Built on the fixture's own clock, dialogs and sound, so a dialog this program opens is
        // added to the same list as those of the first.
        Program program;
    };

    // Holds the settings as text under their keys and counts the writes. It is a member of the
    // fixture, so it outlives the NextRun objects, which are locals of the tests.
    MemorySettingsStore store;
};

TEST_F(KeptSettingsTest, ChangesMadeByTheUserAreWrittenAndTakenByTheNextRun) {
    Start();
    EXPECT_EQ(store.Writes, 0) << "the start itself writes nothing";
    FormControls& form = program.Form;
    // The slider's position is an index, not a rate: 11 stands for 44100. The store is checked
    // with no call of StoreChangedSettings in between, so the change handler itself must lead to
    // the write.
    form.TrackBar3.SetPosition(11);  // 44100 Hz
    EXPECT_EQ(store.Values["scope/sampleRate"], "44100") << "written at the change";
    form.TrackBar2.SetPosition(3);
    form.TrackBar1.SetPosition(70);
    form.RadioGroup1.SetItemIndex(1);
    form.RadioGroup2.SetItemIndex(2);
    form.OnTopBtn.Click();
    // The keys as the window gives them, each followed by the store.
    for (const char key : {'T', 'T', 'M', 'N', ']', ']', '}', '}'}) {
        // Calling the key function directly bypasses the window, so the store step is made by
        // hand. Together the eight keys take the trigger from Free to Falling, the sweep from Auto
        // to Normal, the trigger point from 0 to 20 and the holdoff from 0 to 0.0002.
        MeasureKeyPress(program, key);
        StoreChangedSettings(program);
    }
    // The analyser's buttons, each a step: the spectrogram view, 16384 points,
    // Blackman-Harris, a logarithmic axis, 140 dB, the mean of 8, the peak hold and
    // an overlap of 87.5 %.
    for (const auto& click : std::vector<void (*)(Program&)>{
             CycleView, CycleView, CycleFftSize, CycleFftWindow, ToggleLogFrequency,
             CycleLevelRange, TogglePeakHold}) {
        // Each click moves one step from the default, such as 8192 to 16384 points or 120 to 140
        // dB. CycleView is listed twice because the spectrogram is two steps from the scope.
        click(program);
        StoreChangedSettings(program);
    }
    // Six steps lead from Off to the mean of 8. Nothing is stored between these steps and the
    // assignments below, so the single StoreChangedSettings after them has to find several changes
    // at once.
    for (int step = 0; step < 6; ++step) CycleAveraging(program);
    SetSpectrogramOverlap(program, 0.875);
    program.TriggerLevel = -1234.5;  // as a Ctrl+click sets it
    program.Cursors = CursorMode::Level;  // as the key C twice sets it
    program.FileChannel = ChannelChoice::Mix;  // as the question of a stereo file sets it
    StoreChangedSettings(program);

    // The first program is still alive here, but the two share only the store and the devices, so
    // a changed value seen in this one has passed through its stored text.
    NextRun next(*this);
    const Program& p = next.program;
    EXPECT_EQ(p.SampleRate, 44100);
    EXPECT_EQ(p.Form.TrackBar3.Position(), 11);
    EXPECT_EQ(p.SamplesPerPixel, 3);
    EXPECT_EQ(p.Form.TrackBar1.Position(), 70);
    // The caption reads 71 while the slider stands at 70. The two numbers differ on purpose in
    // this check and must not be made equal.
    EXPECT_EQ(p.Form.Label1.Caption(), "Frames per second 71");
    EXPECT_EQ(p.Form.Label2.Caption(), "Samples per pixel 3");
    EXPECT_EQ(p.Form.Label3.Caption(), "Samples per second: 44100");
    EXPECT_EQ(p.Form.RadioGroup1.ItemIndex(), 1);
    EXPECT_EQ(p.Form.RadioGroup2.ItemIndex(), 2);
    EXPECT_EQ(p.FrequencyScale, 1.0);
    EXPECT_EQ(p.Trigger, TriggerMode::Falling);
    EXPECT_EQ(p.Sweep, SweepMode::Normal);
    EXPECT_EQ(p.TriggerPointPercent, 20);
    // Compared exactly although 0.0002 has no exact binary form: the value taken back must be the
    // same double as the literal, not just one close to it.
    EXPECT_EQ(p.HoldoffSeconds, 0.0002);
    EXPECT_EQ(p.TriggerLevel, -1234.5);
    EXPECT_TRUE(p.ReadoutShown);
    EXPECT_EQ(p.Cursors, CursorMode::Level);
    EXPECT_EQ(p.StayOnTop, 1);
    // The flag alone would not keep the window in front, so the form's style is checked as well.
    EXPECT_EQ(p.Form.Style, WindowStyle::StayOnTop);
    EXPECT_EQ(p.FileChannel, ChannelChoice::Mix);
    EXPECT_EQ(p.View, ViewKind::Spectrogram);
    EXPECT_EQ(p.FftSize, 16384);
    EXPECT_EQ(p.FftWindow, WindowKind::BlackmanHarris);
    EXPECT_TRUE(p.LogFrequency);
    EXPECT_EQ(p.RangeDb, 140.0);
    EXPECT_EQ(p.SpectrumView.Averaging, AveragingKind::Linear);
    EXPECT_EQ(p.SpectrumView.AverageCount, 8);
    EXPECT_TRUE(p.SpectrumView.PeakHoldOn);
    EXPECT_EQ(p.SpectrogramOverlap, 0.875);
    EXPECT_EQ(FftSizeCaption(p), "16384 pt") << "the buttons show what was taken";
    EXPECT_EQ(AveragingCaption(p), "Mean 8");
    EXPECT_EQ(p.Mode, OperatingMode::ScopeRunning);
}

TEST_F(KeptSettingsTest, TheCommandLineWinsForItsRunAndIsNotWritten) {
    store.Values = {{"scope/sampleRate", "44100"}, {"window/stayOnTop", "true"}};
    // Both arguments contradict the store: R 8000 against 44100, and S 0 against true.
    Start({"R", "8000", "S", "0"});
    EXPECT_EQ(program.SampleRate, 8000);
    EXPECT_EQ(program.StayOnTop, 0);
    // Changing an unrelated setting causes a write while the run's rate and window flag differ
    // from the stored ones. Only the changed key may be written, so 44100 and true must survive.
    program.Form.TrackBar1.SetPosition(30);
    EXPECT_EQ(store.Values["scope/framesPerSecond"], "30");
    EXPECT_EQ(store.Values["scope/sampleRate"], "44100");
    EXPECT_EQ(store.Values["window/stayOnTop"], "true");
}

TEST_F(KeptSettingsTest, ValuesThatCannotBeUsedKeepTheDefaults) {
    // The values fail in different ways: 12345 is a number but not an accepted rate, 5x has text
    // after its digits, nan is no usable level, and the folder does not exist. A new setting
    // belongs here with an unusable value and below with its default.
    store.Values = {{"scope/sampleRate", "12345"},     {"scope/samplesPerPixel", "99"},
                    {"scope/framesPerSecond", "5x"},   {"scope/yScope", "2v"},
                    {"scope/fScale", ""},              {"measure/trigger", "up"},
                    {"measure/triggerLevel", "nan"},   {"measure/readout", "yes"},
                    {"window/stayOnTop", "1"},         {"files/openFolder", "/no/such/folder"},
                    {"files/channel", "3"},            {"measure/sweep", "burst"},
                    {"measure/triggerPoint", "55"},
                    {"measure/holdoff", "0.003"},
                    {"measure/cursors", "on"},
                    {"analyser/view", "xy"},
                    {"analyser/fftSize", "5000"},
                    {"analyser/window", "hann"},
                    {"analyser/logFrequency", "1"},
                    {"analyser/rangeDb", "90"},
                    {"analyser/averaging", "mean"},
                    {"analyser/averageCount", "64"},
                    {"analyser/peakHold", "on"},
                    {"analyser/overlap", "0.6"}};
    // The capture has to begin before Start(), because the refusals are reported while the program
    // starts.
    testing::internal::CaptureStderr();
    Start();
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(program.SampleRate, 22050);
    EXPECT_EQ(program.SamplesPerPixel, 5);
    EXPECT_EQ(program.Form.TrackBar1.Position(), 50);
    EXPECT_EQ(program.Form.RadioGroup1.ItemIndex(), 0);
    EXPECT_EQ(program.Form.RadioGroup2.ItemIndex(), 0);
    EXPECT_EQ(program.Trigger, TriggerMode::Free);
    EXPECT_EQ(program.Sweep, SweepMode::Auto);
    EXPECT_EQ(program.TriggerPointPercent, 0);
    EXPECT_EQ(program.HoldoffSeconds, 0.0);
    EXPECT_EQ(program.TriggerLevel, 0.0);
    EXPECT_FALSE(program.ReadoutShown);
    EXPECT_EQ(program.Cursors, CursorMode::Off);
    EXPECT_EQ(program.StayOnTop, 0);
    EXPECT_EQ(program.LastOpenFolder, "");
    EXPECT_EQ(program.FileChannel, ChannelChoice::First);
    EXPECT_EQ(program.View, ViewKind::Scope);
    EXPECT_EQ(program.FftSize, 8192);
    EXPECT_EQ(program.FftWindow, WindowKind::Hann);
    EXPECT_FALSE(program.LogFrequency);
    EXPECT_EQ(program.RangeDb, 120.0);
    EXPECT_EQ(program.SpectrumView.Averaging, AveragingKind::Off);
    EXPECT_EQ(program.SpectrumView.AverageCount, 8);
    EXPECT_FALSE(program.SpectrumView.PeakHoldOn);
    EXPECT_EQ(program.SpectrogramOverlap, 0.75);
    // Walks the store as it is after the start, so each refused entry needs its own message. It
    // also shows that the refused text was left in place: had a default replaced 12345, the
    // message quoting 12345 would no longer match.
    for (const auto& [key, value] : store.Values) {
        EXPECT_NE(messages.find("the setting " + key + " = \"" + value + "\" cannot be used"),
                  std::string::npos)
            << key << " in " << messages;
    }
}

// Each dialog starts where it was last confirmed, in this run and the next; a
// folder given by P wins for its run.
TEST_F(KeptSettingsTest, TheDialogsStartInTheirLastFolders) {
    const fs::path saveFolder = fs::temp_directory_path() / "osc-kept-save";
    const fs::path openFolder = fs::temp_directory_path() / "osc-kept-open";
    fs::create_directories(saveFolder);
    fs::create_directories(openFolder);
    Start();
    std::string name;
    // The answers are used up in order, the first by the save dialog and the second by the open
    // dialog. Later dialogs find none left and count as cancelled.
    dialogs.FileAnswers = {(saveFolder / "a.wav").string(), (openFolder / "b.wav").string()};
    ASSERT_TRUE(AskSaveFileName(program, name));
    ASSERT_TRUE(AskOpenFileName(program, name));
    StoreChangedSettings(program);
    // Both calls return false, yet each still records the folder it started in. The list is then
    // save, open, save, open, which is why entries 2 and 3 are the ones that show the remembered
    // folders.
    ASSERT_TRUE(!AskSaveFileName(program, name) && !AskOpenFileName(program, name));
    ASSERT_EQ(dialogs.FileDialogs.size(), 4u);
    EXPECT_EQ(dialogs.FileDialogs[0].InitialDir, "");
    EXPECT_EQ(dialogs.FileDialogs[2].InitialDir, saveFolder.string());
    EXPECT_EQ(dialogs.FileDialogs[3].InitialDir, openFolder.string());
    // The CSV export is a save dialog too: it starts in the same folder.
    ExportSamplesClick(program);
    ASSERT_EQ(dialogs.FileDialogs.size(), 5u);
    EXPECT_EQ(dialogs.FileDialogs[4].Filter, "CSV file (*.csv *.CSV);;All files (*)");
    EXPECT_EQ(dialogs.FileDialogs[4].InitialDir, saveFolder.string());

    NextRun next(*this);
    EXPECT_EQ(next.program.LastSaveFolder, saveFolder.string());
    EXPECT_EQ(next.program.LastOpenFolder, openFolder.string());
    const std::string given = fs::temp_directory_path().string();
    // The store still holds the save folder at this point, so the dialog starting in the given
    // folder shows that P takes precedence over it.
    NextRun withP(*this, {"P", given});
    AskSaveFileName(withP.program, name);
    EXPECT_EQ(dialogs.FileDialogs.back().InitialDir, given);
    // Removed only after the later programs have started, since a stored open folder that does not
    // exist is refused.
    fs::remove_all(saveFolder);
    fs::remove_all(openFolder);
}

}  // namespace
