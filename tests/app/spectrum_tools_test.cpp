// The analyser's buttons in the real window's tool column: the view button in row
// 11 always, the spectrum's seven below it only in the analyser views; key V and
// the buttons change the program's settings and the captions follow.
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include "app/main_window.h"
#include "app/tool_column.h"
#include "program/program_fixture.h"

namespace {

// The window starts in the scope view, where the spectrum's buttons are hidden. The tests go to
// the spectrum with key V and then use the buttons, comparing the program's settings with the
// captions and visibility that should follow at once, without a Refresh() call.
class SpectrumToolsTest : public ProgramFixture {
  protected:
    void SetUp() override {
        program.CommandLine = {"oscilloscope"};
        window.Create();
        window.show();
        QApplication::processEvents();
    }
    // Returns null after recording a failure, since an ASSERT cannot be used in a function that
    // returns a value.
    QPushButton* Button(const char* name) {
        auto* button = window.findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(button, nullptr) << name;
        return button;
    }
    // Falls back to the window itself when no widget has the focus, so the key always has a
    // receiver.
    void PressV() {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::NoModifier, QStringLiteral("v"));
        QApplication::sendEvent(target, &press);
    }
    TForm1 window{program};
};

// The order is that of the rows, from 12 to 18, and the test below counts rows along it. A button
// moved in the column must move here too.
constexpr const char* SpectrumButtons[] = {"FftSizeButton",    "FftWindowButton",
                                           "FrequencyAxisButton", "LevelRangeButton",
                                           "AveragingButton",  "PeakHoldButton",
                                           "ResetHoldButton"};

TEST_F(SpectrumToolsTest, ViewButtonAndKeyShowTheSpectrumButtonsInTheirRows) {
    QPushButton* view = Button("ViewButton");
    EXPECT_EQ(view->geometry().top(), 11 * ToolColumn::RowHeight);
    EXPECT_TRUE(view->isVisible());
    // The whole caption is read from a property and not from text(), so the check does not depend
    // on what the narrow button can show.
    EXPECT_EQ(view->property("fullCaption").toString(), "View: scope");
    EXPECT_NE(view->toolTip().indexOf("key V"), -1);
    for (const char* name : SpectrumButtons) EXPECT_FALSE(Button(name)->isVisible()) << name;

    PressV();
    EXPECT_EQ(program.View, ViewKind::Spectrum);
    EXPECT_EQ(view->property("fullCaption").toString(), "View: spectrum");
    int row = 12;
    for (const char* name : SpectrumButtons) {
        EXPECT_TRUE(Button(name)->isVisible()) << name;
        // The row goes up by one with each button, so a gap, a swap or two buttons in one row
        // would fail.
        EXPECT_EQ(Button(name)->geometry().top(), row++ * ToolColumn::RowHeight) << name;
    }

    // The button goes on from where the key left off: V led from scope to spectrum, and two clicks
    // lead over the spectrogram back to the scope. Both therefore step through the same cycle.
    view->click();
    EXPECT_EQ(program.View, ViewKind::Spectrogram);
    EXPECT_TRUE(Button("FftSizeButton")->isVisible());
    view->click();
    EXPECT_EQ(program.View, ViewKind::Scope);
    EXPECT_FALSE(Button("FftSizeButton")->isVisible());
}

TEST_F(SpectrumToolsTest, ButtonsChangeTheSettings) {
    // Moves to the spectrum view first, where these buttons are visible.
    PressV();
    Button("FftSizeButton")->click();
    // One click is one step from the setting at the start, as for each button below.
    EXPECT_EQ(program.FftSize, 16384);
    EXPECT_EQ(Button("FftSizeButton")->property("fullCaption").toString(), "16384 pt");
    Button("FftWindowButton")->click();
    EXPECT_EQ(program.FftWindow, WindowKind::BlackmanHarris);
    Button("FrequencyAxisButton")->click();
    EXPECT_TRUE(program.LogFrequency);
    Button("LevelRangeButton")->click();
    EXPECT_EQ(program.RangeDb, 140.0);
    Button("AveragingButton")->click();
    EXPECT_EQ(program.SpectrumView.Averaging, AveragingKind::Exponential);
    Button("PeakHoldButton")->click();
    EXPECT_TRUE(program.SpectrumView.PeakHoldOn);
    Button("ResetHoldButton")->click();
    // The click only leaves a request in the program. No tick runs before this line, so the
    // request is still waiting.
    EXPECT_TRUE(program.SpectrumView.HoldResetPending);
}

}  // namespace
