// The calibration's control in the real window: the tool column's button, key K,
// and the Y-scope box's caption with the calibration's mark.
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>

#include "app/main_window.h"
#include "program/program_fixture.h"

namespace {

// Works on the real window with the fixture's `dialogs` in place of real ones, so that questions
// are recorded and can be counted.
class CalibrationToolsTest : public ProgramFixture {
  protected:
    // The command line has to be set before `Create`, and the events handled before a test reads
    // geometry or focus.
    void Show() {
        program.CommandLine = {"oscilloscope"};
        window.Create();
        window.show();
        QApplication::processEvents();
    }

    TForm1 window{program};
};

TEST_F(CalibrationToolsTest, ButtonAndKeyOpenTheDialogOnce) {
    Show();
    auto* button = window.findChild<QPushButton*>(QStringLiteral("CalibrateBtn"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->geometry().top(), 6 * 20);  // row 6 of the tool column
    EXPECT_EQ(button->text(), "Calibrate...");
    EXPECT_TRUE(button->toolTip().contains(QStringLiteral("(K)")));

    button->click();
    EXPECT_EQ(dialogs.CalibrationQuestions.size(), 1u);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    for (const char* text : {"k", "K"}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_K,
                        text[0] == 'K' ? Qt::ShiftModifier : Qt::NoModifier, text);
        QApplication::sendEvent(focus, &press);
    }
    // One question from the button and one from each key press, 1 + 2 = 3, so neither case of the
    // letter is ignored or counted twice.
    ASSERT_EQ(dialogs.CalibrationQuestions.size(), 3u);
    EXPECT_EQ(dialogs.CalibrationQuestions[0].DeviceDescription, "HD Audio Microphone");
}

TEST_F(CalibrationToolsTest, TheYScopeBoxShowsTheCalibrationMark) {
    Show();
    QGroupBox* box = nullptr;
    for (QGroupBox* candidate : window.findChildren<QGroupBox*>()) {
        // The box is looked up by its uncalibrated title, so this must come before the calibration
        // is set; the pointer stays valid when the title changes.
        if (candidate->title() == "Y-scope") box = candidate;
    }
    ASSERT_NE(box, nullptr);
    // Calibrations are stored by capture device, so the entry must use the current device's key to
    // show in the caption.
    program.Calibrations[program.Audio.CaptureDeviceModule] = DeviceCalibration{2.0, "mic"};
    Tick(20);
    Tick(20);  // the timer's first tick only starts its clock
    EXPECT_EQ(program.Form.RadioGroup1.Caption(), "Y-scope cal");
    // The caption is checked in the program's form above and here in the Qt widget, which must
    // follow it.
    EXPECT_EQ(box->title(), "Y-scope cal");
}

}  // namespace
