// The bench scope's buttons in the tool column, the key C and the drags on the
// paint box, in the real main window on the offscreen platform.
#include "app/bench_scope_tools.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

#include "app/main_window.h"
#include "app/tool_column.h"
#include "drawing/paint_box_widget.h"
#include "program/measure/cursors.h"
#include "program/program_fixture.h"

namespace {

// Runs the real window on the fixture's `program`, so a test can act on a button or the paint box
// and then read the result from the program's state.
class BenchScopeToolsTest : public ProgramFixture {
  protected:
    // Must come first in each test: it sets the command line before the window is created, and
    // handles the pending events so that the window is up before buttons are clicked or the focus
    // is asked for.
    void Show() {
        program.CommandLine = {"oscilloscope"};
        window.Create();
        window.show();
        QApplication::processEvents();
    }
    // A missing button is reported but the null pointer is still returned, because the `ASSERT`
    // macros cannot be used in a function that returns a value. Callers use the result unchecked.
    QPushButton* Button(const char* name) {
        auto* button = window.findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(button, nullptr) << name;
        return button;
    }
    // A left-button event; `held` are the buttons down after it.
    void Mouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButtons held = Qt::LeftButton) {
        PaintBoxWidget* paintBox = window.PaintBox();
        // After a release the left button is no longer down, whatever the default of `held` says.
        if (type == QEvent::MouseButtonRelease) held = Qt::NoButton;
        // A move is not caused by a button, so Qt expects `NoButton` as its own button and the
        // pressed ones only in `held`.
        QMouseEvent event(type, QPointF(at), paintBox->mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                          modifiers);
        // `sendEvent` delivers the event before it returns, so a test can check the outcome on its
        // next line.
        QApplication::sendEvent(paintBox, &event);
    }
    // Chooses the item of a tool button's menu with this text.
    void Choose(const char* buttonName, const QString& item) {
        QPushButton* button = Button(buttonName);
        // The menu is found by its button's object name with "Menu" added, so the two names must
        // be kept in step.
        auto* menu = window.findChild<QMenu*>(QString::fromLatin1(buttonName) + "Menu");
        ASSERT_NE(menu, nullptr);
        button->click();
        QApplication::processEvents();
        for (QAction* action : menu->actions()) {
            if (action->text() == item) {
                // Triggering an action from code does not close the menu as a user's click would,
                // so it is hidden by hand.
                action->trigger();
                menu->hide();
                window.Tools()->Refresh();  // as the column does when its menu was used
                return;
            }
        }
        // Reached only when no item has the text, as a match returns from within the loop.
        ADD_FAILURE() << item.toStdString();
    }

    // Built after the fixture's own members and destroyed before them, so the `program` it refers
    // to outlives it.
    TForm1 window{program};
};

TEST_F(BenchScopeToolsTest, ButtonsRunTheirKeysAndNameTheState) {
    Show();
    EXPECT_EQ(Button("SweepButton")->property("fullCaption").toString(), "Sweep: auto");
    Button("SweepButton")->click();
    Button("SweepButton")->click();
    // Single is two steps on from auto, hence the two clicks.
    EXPECT_EQ(program.Sweep, SweepMode::Single);
    EXPECT_EQ(Button("SweepButton")->property("fullCaption").toString(), "Sweep: single");
    Button("ForceButton")->click();
    // Force sets the hold and Arm clears it again, so the order of these two clicks matters.
    EXPECT_TRUE(program.SweepHeld);
    Button("ArmButton")->click();
    EXPECT_FALSE(program.SweepHeld);
    Choose("TriggerPointButton", "50 %");
    EXPECT_EQ(program.TriggerPointPercent, 50);
    EXPECT_EQ(Button("TriggerPointButton")->property("fullCaption").toString(), "Point: 50 %");
    Choose("HoldoffButton", "5 ms");
    // The menu's milliseconds are kept as seconds: 5 ms is 0.005.
    EXPECT_DOUBLE_EQ(program.HoldoffSeconds, 0.005);
    Choose("HoldoffButton", "0.2 ms");
    EXPECT_DOUBLE_EQ(program.HoldoffSeconds, 0.0002);
    EXPECT_EQ(Button("HoldoffButton")->property("fullCaption").toString(), "Holdoff: 0.2 ms");
    Button("CursorsButton")->click();
    EXPECT_EQ(program.Cursors, CursorMode::Time);
    EXPECT_EQ(Button("CursorsButton")->property("fullCaption").toString(), "Cursors: time");
    for (const char* name : {"SweepButton", "ArmButton", "ForceButton", "TriggerPointButton",
                             "HoldoffButton", "CursorsButton"}) {
        EXPECT_FALSE(Button(name)->toolTip().isEmpty()) << name;
    }
}

TEST_F(BenchScopeToolsTest, KeyCInEitherCaseAndADragOfACursor) {
    Show();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // The two presses also step the mode twice, from off over time to level, so a case that was
    // ignored would leave the mode short of `Level`.
    for (const char* text : {"c", "C"}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_C,
                        text[0] == 'C' ? Qt::ShiftModifier : Qt::NoModifier, text);
        QApplication::sendEvent(focus, &press);
    }
    ASSERT_EQ(program.Cursors, CursorMode::Level);
    const int y = LevelCursorY(program, 0);
    // The trace is centred in the drawing, so its left edge is half of the width left over. With
    // 800 pixels for a trace of 600 it would be 100.
    const int left = (program.Drawing.ClipRect.Width - program.TraceWidth) / 2;
    // Ctrl+click on the cursor is the trigger level's, and moves no cursor.
    Mouse(QEvent::MouseButtonPress, {left + 100, y + 1}, Qt::ControlModifier);
    EXPECT_EQ(LevelCursorY(program, 0), y);
    EXPECT_NE(program.TriggerLevel, 0.0);
    Mouse(QEvent::MouseButtonPress, {left + 100, y + 1});
    Mouse(QEvent::MouseMove, {left + 120, y + 20});
    // The press was one pixel below the cursor, yet the cursor goes to the pointer's own height:
    // the small offset is not kept, or this would read y + 19.
    EXPECT_EQ(LevelCursorY(program, 0), y + 20);
    Mouse(QEvent::MouseButtonRelease, {left + 120, y + 30});
    // The release moves the cursor too, by ten pixels from the last move's place.
    EXPECT_EQ(LevelCursorY(program, 0), y + 30);
    // Released: a move without the button drags nothing.
    Mouse(QEvent::MouseMove, {left + 120, y + 60}, Qt::NoModifier, Qt::NoButton);
    EXPECT_EQ(LevelCursorY(program, 0), y + 30);
}

}  // namespace
