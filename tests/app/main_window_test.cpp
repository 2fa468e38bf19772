// The real main window on the offscreen platform with the virtual sound backend.
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>

#include "drawing/paint_box_widget.h"
#include "program/program_fixture.h"
#include "program/scope/input_calibration.h"
#include "program/shell/operating_mode.h"

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with its own program and
// window, and no state carries over from one test to the next.
class MainWindowTest : public ProgramFixture {
  protected:
    // The command line has to be in place before Create. Showing only queues work in Qt, and
    // processEvents delivers it, so the first resize has happened when this returns. A test that
    // needs certain sound devices or a settings store sets them before calling this.
    void Show() {
        program.CommandLine = {"oscilloscope"};
        window.Create();
        window.show();
        QApplication::processEvents();
    }

    // Finds a child by its Qt object name and type, so renaming a widget breaks these tests. A
    // miss is recorded as a failure but still returns null, and a caller that uses the result more
    // than once checks it with ASSERT_NE first.
    template <typename W>
    W* Widget(const char* name) {
        W* widget = window.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Holds a reference to the fixture's program. As a member of the derived class it is built
    // after the base part and destroyed before it, so the reference is valid for the window's
    // whole life.
    TForm1 window{program};
};

TEST_F(MainWindowTest, StartsTheScopeOnItsFirstResizeWithTheTimeBaseLabels) {
    Show();
    EXPECT_EQ(window.windowTitle(), "Oscilloscope");
    EXPECT_EQ(Widget<QLabel>("Label1")->text(), "Frames per second 50");
    EXPECT_EQ(Widget<QLabel>("Label2")->text(), "Samples per pixel 5");
    EXPECT_EQ(Widget<QLabel>("Label3")->text(), "Samples per second: 22050");
    EXPECT_EQ(program.Mode, OperatingMode::ScopeRunning);
    EXPECT_EQ(Widget<QPushButton>("StartOscBtn")->text(), "Stop Oscilloscope");
    EXPECT_FALSE(Widget<QPushButton>("LoadBtn")->isEnabled());
    EXPECT_FALSE(Widget<QScrollBar>("ScrollBar1")->isVisible());
    EXPECT_EQ(Widget<QSlider>("TrackBar3")->maximum(), 26);
    // The slider position is the number of samples per pixel that Label2 shows, 5 at the start.
    EXPECT_EQ(Widget<QSlider>("TrackBar3")->value(), 5);
    // The paint box at its design place and size gives the drawing area 626 x 396.
    EXPECT_EQ(window.PaintBox()->geometry(), QRect(160, 8, 625, 395));
    EXPECT_EQ(program.Drawing.ClipRect.Width, 626);
    EXPECT_EQ(program.TraceWidth, 563);
    EXPECT_EQ(Widget<QPushButton>("RecordBtn")->geometry(), QRect(8, 192, 113, 25));
    // The key tests below send their events to whichever widget has the focus, so they begin from
    // this slider.
    EXPECT_EQ(QApplication::focusWidget(), Widget<QSlider>("TrackBar1"));
    // The tool column lies between the paint box and the window's right edge.
    EXPECT_EQ(Widget<QWidget>("ToolColumn")->geometry(), QRect(793, 8, 68, 429));
}

// Each step acts on a real widget and then checks the program's state or another widget, so both
// directions of the connection are covered.
TEST_F(MainWindowTest, WidgetsDriveTheHandlersAndFollowTheirModels) {
    Show();
    Widget<QPushButton>("StartOscBtn")->click();
    EXPECT_EQ(program.Mode, OperatingMode::ScopeStopped);
    EXPECT_EQ(Widget<QPushButton>("StartOscBtn")->text(), "Start Oscilloscope");
    EXPECT_FALSE(Widget<QPushButton>("RecordBtn")->isEnabled());
    Widget<QSlider>("TrackBar1")->setValue(70);
    // The label shows one more than the slider's position: 70 gives 71.
    EXPECT_EQ(Widget<QLabel>("Label1")->text(), "Frames per second 71");
    Widget<QPushButton>("OnTopBtn")->click();
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(Widget<QPushButton>("OnTopBtn")->text(), "Normal");
}

TEST_F(MainWindowTest, ResizingGrowsThePaintBoxAndRemakesTheBitmaps) {
    Show();
    window.resize(1000, 600);
    QApplication::processEvents();
    // The margins around the paint box are fixed at 244 and 42 pixels, so 1000 x 600 gives 756 x
    // 558. The drawing area and its bitmap are one larger each way, 757 x 559.
    EXPECT_EQ(window.PaintBox()->size(), QSize(1000 - 244, 600 - 42));
    EXPECT_EQ(program.Drawing.ClipRect.Width, 1000 - 244 + 1);
    EXPECT_EQ(program.Drawing.DrawBitmap->Height, 600 - 42 + 1);
    // The bar moves down with the window's bottom edge and keeps its height of 19. From the design
    // height of 437 to 600 is 163 pixels, so its top goes from 406 to 569.
    EXPECT_EQ(Widget<QScrollBar>("ScrollBar1")->geometry(),
              QRect(160, 406 + 600 - 437, 1000 - 244, 19));
    EXPECT_EQ(program.Mode, OperatingMode::ScopeRunning);
}

TEST_F(MainWindowTest, ArrowKeysReachTheWindowBeforeTheFocusedControl) {
    Show();
    // The scope is stopped first, then the state of a finished recording is put in by hand: 44100
    // bytes for one second at 22050 samples per second, which is 2 bytes a sample.
    program.Form.StartOscBtn.Click();
    program.RecordedBytes = 44100;
    program.RecordedSeconds = 1.0;
    program.Form.ScrollBar1.SetRange(0, 44100);
    program.Audio.PlaybackFormat.nSamplesPerSec = 22050;
    program.Mode = OperatingMode::ShowingRecording;
    // Comes after the recording's figures and the mode are set, and before ScrollStep is read, so
    // that the step belongs to this state.
    UpdateControlPanel(program);
    const int step = program.ScrollStep;
    // With a step of 0 the checks at the end would pass without the key having done anything.
    ASSERT_GT(step, 0);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(focus, &press);
    // A focused slider would use the arrow key for itself. The scroll bar moving by one step shows
    // that the window took the key first, and the model and the widget must agree on the new
    // position.
    EXPECT_EQ(program.Form.ScrollBar1.Position(), step);
    EXPECT_EQ(Widget<QScrollBar>("ScrollBar1")->value(), step);
}

TEST_F(MainWindowTest, TriggerAndReadoutKeysAndTheCtrlClickActOnce) {
    Show();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // Lower-case letters as typed; each key acts once, whichever filter sees it.
    for (const Qt::Key key : {Qt::Key_T, Qt::Key_M}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_T ? "t" : "m");
        QApplication::sendEvent(focus, &press);
    }
    EXPECT_EQ(program.Trigger, TriggerMode::Rising);
    // If two filters both handled M, a toggle would run twice and leave the readout hidden again.
    EXPECT_TRUE(program.ReadoutShown);

    PaintBoxWidget* paintBox = window.PaintBox();
    // A point 40 pixels above the middle of the drawing area, since y grows downwards.
    const QPointF above(100, program.Drawing.ClipRect.Height / 2 - 40);
    QMouseEvent plain(QEvent::MouseButtonPress, above, paintBox->mapToGlobal(above), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // The plain click goes first, while the level is still at its start, so the check after it
    // shows that it changed nothing.
    QApplication::sendEvent(paintBox, &plain);
    EXPECT_EQ(program.TriggerLevel, 0.0);  // without Ctrl a click sets nothing
    QMouseEvent ctrl(QEvent::MouseButtonPress, above, paintBox->mapToGlobal(above), Qt::LeftButton,
                     Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(paintBox, &ctrl);
    // The trace height stands for the full 16-bit span of 65536, and dividing by the gain turns
    // screen distance back into sample units. With a height of 256 and a gain of 1, 40 pixels
    // would be 10240.
    EXPECT_DOUBLE_EQ(program.TriggerLevel, 40 * 65536.0 / program.TraceHeight / TraceGain(program));
}

TEST_F(MainWindowTest, SweepTriggerPointAndHoldoffKeysActOnce) {
    Show();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // Passes the text along with the key code, because the same key gives different text with
    // Shift or Ctrl.
    const auto type = [&](Qt::Key key, const char* text, Qt::KeyboardModifiers modifiers) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, QString::fromLatin1(text));
        QApplication::sendEvent(focus, &press);
    };
    type(Qt::Key_N, "n", Qt::NoModifier);
    // N counts in either case: the two presses together lead to Single, and the trigger is then
    // Rising although T was not pressed.
    type(Qt::Key_N, "N", Qt::ShiftModifier);
    EXPECT_EQ(program.Sweep, SweepMode::Single);
    EXPECT_EQ(program.Trigger, TriggerMode::Rising);
    // With Ctrl held, the text of O is the control character 15, not a letter.
    type(Qt::Key_O, "\x0f", Qt::ControlModifier);  // a force holds the Single
    EXPECT_TRUE(program.SweepHeld);
    type(Qt::Key_O, "o", Qt::NoModifier);  // and O arms it again
    EXPECT_FALSE(program.SweepHeld);
    type(Qt::Key_BracketRight, "]", Qt::NoModifier);
    type(Qt::Key_BracketRight, "]", Qt::NoModifier);
    type(Qt::Key_BracketLeft, "[", Qt::NoModifier);
    // Two presses up and one down leave a net move of one step. Keys that acted twice would leave
    // two steps, and the same holds for the holdoff below.
    EXPECT_EQ(program.TriggerPointPercent, 10);
    type(Qt::Key_BraceRight, "}", Qt::ShiftModifier);
    type(Qt::Key_BraceRight, "}", Qt::ShiftModifier);
    type(Qt::Key_BraceLeft, "{", Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(program.HoldoffSeconds, 0.0001);
}

TEST_F(MainWindowTest, DriverReportStaysOnThePaintBoxThroughRepaintsAndResizes) {
    Show();
    Widget<QPushButton>("InfoBtn")->click();
    ASSERT_EQ(program.Mode, OperatingMode::DriverReport);
    // What the paint box paints when the window asks it to.
    const QImage report = window.PaintBox()->grab().toImage();
    const QColor background(0x10, 0x30, 0x10);
    // QRect's right and bottom are the last pixels inside it, so the loops run with <= and cover
    // exactly 250 x 120 pixels. Only pure white counts as ink; blended edge pixels do not.
    const QRect lines(100, 20, 250, 120);
    int ink = 0;
    for (int y = lines.top(); y <= lines.bottom(); ++y) {
        for (int x = lines.left(); x <= lines.right(); ++x) {
            ink += report.pixelColor(x, y) == QColor(Qt::white) ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 500) << "seven lines of white text";
    EXPECT_EQ(report.pixelColor(600, 380), background);

    window.resize(1000, 600);
    QApplication::processEvents();
    const QImage grown = window.PaintBox()->grab().toImage();
    // Must hold before the pixels are read: the points at x = 700 lie inside the new 756 x 558
    // picture but outside the old one, which was 625 wide.
    ASSERT_EQ(grown.size(), QSize(1000 - 244, 600 - 42));
    EXPECT_EQ(Widget<QWidget>("ToolColumn")->geometry(), QRect(1000 - 76, 8, 68, 592));
    // Compares pixel by pixel, so the text may be neither scaled nor moved by the resize.
    EXPECT_EQ(grown.copy(lines), report.copy(lines));
    // The new part of the screen has the report's background, not an empty picture.
    EXPECT_EQ(grown.pixelColor(700, 540), background);
    EXPECT_EQ(grown.pixelColor(700, 100), background);
}

// The marks come from where the right click was inside the paint box, wherever
// the window stands on the screen: x = 131 is 100 pixels into the trace, which at
// 5 samples per pixel and the view at the start is sample 500.
TEST_F(MainWindowTest, RightClickOnThePaintBoxMarksTheClickedSample) {
    Show();
    window.move(300, 200);
    QApplication::processEvents();
    Widget<QPushButton>("StartOscBtn")->click();      // Mode 8
    program.Mode = OperatingMode::IdleWithRecording;  // as after a recording: marks may be set
    // Asked for without a name, this is the first menu Qt finds. The window has other menus too,
    // and if one of those came first, the captions below would match nothing and the marks would
    // stay unset.
    auto* menu = window.findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    // A caption that matches no action triggers nothing, so a renamed entry shows up as a failed
    // mark check. The menu is closed afterwards to be ready for the next right click.
    const auto choose = [menu](const QString& caption) {
        for (QAction* action : menu->actions()) {
            if (action->text() == caption) action->trigger();
        }
        menu->close();
    };
    const auto rightClick = [this](QPoint at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, window.PaintBox()->mapToGlobal(at));
        QApplication::sendEvent(window.PaintBox(), &event);
    };

    rightClick({131, 150});
    choose("Set Mark Begin");
    EXPECT_EQ(program.MarkBegin, 500);
    // 231 is 200 pixels into the trace, so sample 1000. The height differs from the first click on
    // purpose of the check: only x decides the sample.
    rightClick({231, 20});
    choose("SetMark End");
    EXPECT_EQ(program.MarkEnd, 1000);
    EXPECT_EQ(program.MarkBegin, 500);
    EXPECT_TRUE(dialogs.Messages.empty());
}

// The Devices menu beside F-Curve: it takes the panel's last free place, lists the
// devices afresh at each opening and hands a choice to the program.
TEST_F(MainWindowTest, DevicesMenuFollowsTheDevicesAndChoosesOne) {
    sound.SetCaptureDevices({"HD Audio Microphone", "USB PnP Sound Device"});
    Show();
    auto* button = Widget<QPushButton>("DevicesBtn");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->geometry(), QRect(120, 416, 33, 17));
    for (QWidget* other : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other != button && other->isVisible()) {
            EXPECT_FALSE(other->geometry().intersects(button->geometry()))
                << other->objectName().toStdString();
        }
    }
    auto* menu = window.findChild<QMenu*>("DevicesMenu");
    ASSERT_NE(menu, nullptr);
    // Opens the menu as a user would and returns its lines, with " *" after checked ones. Bare
    // separators are left out, while a separator with a caption would be kept.
    const auto open = [&] {
        button->click();
        QApplication::processEvents();
        std::vector<std::string> lines;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() && action->text().isEmpty()) continue;
            lines.push_back(action->text().toStdString() + (action->isChecked() ? " *" : ""));
        }
        return lines;
    };
    EXPECT_EQ(open(), (std::vector<std::string>{"Input", "HD Audio Microphone *",
                                                "USB PnP Sound Device", "Output",
                                                "HD Audio Speakers *"}));
    menu->close();
    sound.SetCaptureDevices({"HD Audio Microphone", "USB PnP Sound Device", "Line In"});
    std::vector<std::string> lines = open();
    // The heading, three inputs, the output heading and one output make six lines, with the new
    // input at index 3.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[3], "Line In");
    // The actions are fetched again here because the menu was opened anew since the first list was
    // read.
    for (QAction* action : menu->actions()) {
        if (action->text() == "USB PnP Sound Device") action->trigger();
    }
    menu->close();
    EXPECT_EQ(program.Audio.CaptureDeviceName, "USB PnP Sound Device");
    EXPECT_EQ(program.Mode, OperatingMode::ScopeRunning);
}

// A click on a tool button and a choice in a tool menu are written to the settings
// at once, as a key is.
TEST_F(MainWindowTest, ToolClicksAndMenuChoicesAreKeptAtOnce) {
    MemorySettingsStore store;
    // Set before Show, so that the store is there when the window is created.
    program.Settings = &store;
    Show();
    Widget<QPushButton>("XyFadeButton")->click();
    EXPECT_EQ(store.Values["channels/xy_fade"], "short");
    Widget<QPushButton>("FftSizeButton")->click();
    EXPECT_EQ(store.Values["analyser/fftSize"], "16384");
    auto* menu = Widget<QMenu>("TriggerPointButtonMenu");
    ASSERT_NE(menu, nullptr);
    // Emitted by hand, so what the program does on opening the menu has run before its actions are
    // read, without a popup on the screen.
    emit menu->aboutToShow();
    for (QAction* action : menu->actions()) {
        if (action->text() == "30 %") action->trigger();
    }
    QApplication::processEvents();
    EXPECT_EQ(program.TriggerPointPercent, 30);
    EXPECT_EQ(store.Values["measure/triggerPoint"], "30");
}

TEST_F(MainWindowTest, TheWindowsPlaceAndSizeAreKeptForTheNextWindow) {
    MemorySettingsStore store;
    program.Settings = &store;
    Show();
    window.setGeometry(120, 90, 900, 520);
    // Kept once the window rests: wait for it, within a bound.
    for (int i = 0; i < 250 && !store.Values.contains("window/geometry"); ++i) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    ASSERT_TRUE(store.Values.contains("window/geometry"));

    // A second program on the same store stands for the next start. Its window is created but not
    // shown, so the geometry must already be restored by Create.
    Program next{{clock, dialogs, sound, aboutBox, aboutSettings, opener}};
    next.Settings = &store;
    next.CommandLine = {"oscilloscope"};
    TForm1 nextWindow{next};
    nextWindow.Create();
    EXPECT_EQ(nextWindow.geometry(), window.geometry());
}

}  // namespace
