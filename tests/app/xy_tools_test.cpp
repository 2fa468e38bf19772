// The XY display's controls in the real window: the tool column's buttons in rows
// 8 and 9 beside keys X and P, the position keys, and a drag of a channel marker.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

#include "app/main_window.h"
#include "app/tool_column.h"
#include "drawing/paint_box_widget.h"
#include "program/program_fixture.h"

namespace {

// Has its own window on the fixture's program, new for each test, so the channel and fade settings
// begin afresh.
class XyToolsTest : public ProgramFixture {
  protected:
    void Show() {
        program.CommandLine = {"oscilloscope"};
        window.Create();
        window.show();
        QApplication::processEvents();
    }

    // Sends one key press to the focused widget and works out Shift from the first character: "U"
    // is sent with Shift, "u" without. A missing focus widget ends only this helper, not the
    // calling test, though the test still fails.
    void Type(Qt::Key key, const char* text) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        const bool upper = text[0] >= 'A' && text[0] <= 'Z';
        QKeyEvent press(QEvent::KeyPress, key, upper ? Qt::ShiftModifier : Qt::NoModifier,
                        QString::fromLatin1(text));
        QApplication::sendEvent(focus, &press);
    }

    TForm1 window{program};
};

TEST_F(XyToolsTest, ButtonsInRowsEightAndNineAreTheTwinsOfXAndP) {
    Show();
    auto* xy = window.findChild<QPushButton*>(QStringLiteral("XyButton"));
    auto* fade = window.findChild<QPushButton*>(QStringLiteral("XyFadeButton"));
    ASSERT_NE(xy, nullptr);
    ASSERT_NE(fade, nullptr);
    // Rows are 20 pixels high and counted from 0, so row 8 starts at 160 and row 9 at 180.
    EXPECT_EQ(xy->geometry().top(), 8 * 20);
    EXPECT_EQ(fade->geometry().top(), 9 * 20);
    EXPECT_TRUE(xy->toolTip().contains(QStringLiteral("(key X)")));
    EXPECT_TRUE(fade->toolTip().contains(QStringLiteral("(key P)")));
    EXPECT_EQ(xy->text(), "Time");
    EXPECT_EQ(fade->text(), "Fade off");

    xy->click();
    EXPECT_TRUE(program.XyShown);
    // No channel 2 yet: the traces stay in time, and the button says so.
    EXPECT_EQ(xy->text(), "XY n/a");
    // Channel 2 is switched on by writing the state directly, with a buffer as large as channel
    // 1's. Nothing tells the button about that, hence the Refresh before its caption is read.
    program.ScopeBuffer2.Allocate(program.ScopeBuffer.ByteSize());
    program.Channel2Active = true;
    window.Tools()->Refresh();
    EXPECT_EQ(xy->text(), "XY");
    // The click turned the display on and the key turns it off, so both act on the same flag.
    Type(Qt::Key_X, "x");
    EXPECT_FALSE(program.XyShown);
    EXPECT_EQ(xy->text(), "Time");

    fade->click();
    EXPECT_EQ(program.XyFade, XyPersistence::Short);
    // The key goes on from where the click left the fade: off, short, long.
    Type(Qt::Key_P, "P");
    EXPECT_EQ(program.XyFade, XyPersistence::Long);
    EXPECT_EQ(fade->text(), "Fade long");
}

TEST_F(XyToolsTest, PositionKeysAndAMarkerDragMoveTheChannels) {
    Show();
    program.ScopeBuffer2.Allocate(program.ScopeBuffer.ByteSize());
    program.Channel2Active = true;
    Type(Qt::Key_Y, "y");
    Type(Qt::Key_U, "U");
    // U works in either case: two presses of half a division each bring channel 2 to 1.0, while
    // the single Y brings channel 1 to 0.5.
    Type(Qt::Key_U, "u");
    EXPECT_EQ(program.Channel1Position, 0.5);
    EXPECT_EQ(program.Channel2Position, 1.0);
    Type(Qt::Key_H, "h");
    Type(Qt::Key_J, "j");
    EXPECT_EQ(program.Channel1Position, 0.0);
    EXPECT_EQ(program.Channel2Position, 0.5);

    // Channel 2's marker sits at the right edge, half a division above the middle.
    PaintBoxWidget* paintBox = window.PaintBox();
    // One division in pixels. With a trace height of 360 it is 18, so the marker at 0.5 lies 9
    // pixels above the middle and the target 54 above it, which is position 3.0.
    const std::int32_t step = program.TraceHeight / 20;
    const std::int32_t middle = program.Drawing.ClipRect.Height / 2;
    const QPointF marker(program.Drawing.ClipRect.Width - 13, middle - step / 2);
    const QPointF target(program.Drawing.ClipRect.Width - 13, middle - 3 * step);
    QMouseEvent press(QEvent::MouseButtonPress, marker, paintBox->mapToGlobal(marker),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(paintBox, &press);
    // A move is caused by no button, so the held left button appears only in the second button
    // argument. The release is the reverse: left as its cause, none still held.
    QMouseEvent move(QEvent::MouseMove, target, paintBox->mapToGlobal(target), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(paintBox, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, target, paintBox->mapToGlobal(target),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(paintBox, &release);
    EXPECT_EQ(program.Channel2Position, 3.0);
    // The drag must move only the channel whose marker was pressed.
    EXPECT_EQ(program.Channel1Position, 0.0);
}

}  // namespace
