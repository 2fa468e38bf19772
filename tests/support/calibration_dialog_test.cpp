/*
 * Tests the calibration dialog through QtDialogs with a scripted runner in place of a user. The
 * runner's OnShow callback finds the widgets by object name, fills them in and presses a button;
 * AskCalibration turns the outcome into an answer, or into nullopt on cancel, and the runner's
 * records show what the dialog displayed.
 */
#include "support/calibration_dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "support/modal_runner.h"
#include "support/qt_dialogs.h"

namespace {

const CalibrationQuestion Question{"HD Audio Microphone",
                                   "Not calibrated: the Y-scope's nominal scale applies."};

// The dialog shows the device and its state, takes the typed volts as they are
// (the program checks them) with the meter's kind, and tells Calibrate, Reset and
// Cancel apart.
TEST(CalibrationDialogTest, AnswersWithTheFieldsAndTheButtonPressed) {
    ScriptedModalRunner runner;
    QtDialogs dialogs(runner);
    const auto answer = [&](const char* button, const char* volts, bool peakToPeak) {
        // Captures by copy, as the runner keeps the callback after this call of answer has
        // returned.
        runner.OnShow = [=](QDialog& shown) {
            shown.findChild<QLineEdit*>(QStringLiteral("VoltsEdit"))->setText(volts);
            if (peakToPeak) {
                shown.findChild<QRadioButton*>(QStringLiteral("PeakToPeakButton"))->click();
            }
            shown.findChild<QPushButton*>(QString::fromLatin1(button))->click();
            return shown.result();
        };
        return dialogs.AskCalibration(Question);
    };

    EXPECT_EQ(answer("CalibrateButton", "1.000", false),
              (CalibrationAnswer{CalibrationAnswer::Action::Calibrate, "1.000",
                                 CalibrationAnswer::Reading::Rms}));
    // The decimal comma and the unit must come back unchanged.
    EXPECT_EQ(answer("CalibrateButton", "2,83 V", true),
              (CalibrationAnswer{CalibrationAnswer::Action::Calibrate, "2,83 V",
                                 CalibrationAnswer::Reading::PeakToPeak}));
    // Just the choice is checked, since the volts are not part of a reset.
    const std::optional<CalibrationAnswer> reset = answer("ResetButton", "", false);
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->Choice, CalibrationAnswer::Action::Reset);
    EXPECT_EQ(answer("CancelButton", "1.000", false), std::nullopt);

    ASSERT_EQ(runner.Shown.size(), 4u);
    EXPECT_EQ(runner.Shown[0].ClassName, "CalibrationDialog");
    EXPECT_EQ(runner.Shown[0].Text("DeviceLabel"), "Input: HD Audio Microphone");
    EXPECT_EQ(runner.Shown[0].Text("StateLabel"), Question.CurrentState);
    // Empty although the first run typed 1.000: the record shows the dialog as it opened, before
    // OnShow acted.
    EXPECT_EQ(runner.Shown[0].Text("VoltsEdit"), "");
}

// Closing the dialog without a button cancels; Calibrate is what Enter presses.
TEST(CalibrationDialogTest, ClosingCancelsAndCalibrateIsTheDefault) {
    ScriptedModalRunner runner;
    QtDialogs dialogs(runner);
    runner.OnShow = [](QDialog& shown) {
        EXPECT_TRUE(shown.findChild<QPushButton*>(QStringLiteral("CalibrateButton"))->isDefault());
        EXPECT_TRUE(shown.findChild<QRadioButton*>(QStringLiteral("RmsButton"))->isChecked());
        // Returned without pressing a button, as when the window is closed.
        return int(QDialog::Rejected);
    };
    EXPECT_EQ(dialogs.AskCalibration(Question), std::nullopt);
}

}  // namespace
