// Exports from the real window: Ctrl+S writes the paint box's pixels as PNG through
// the save dialog, Ctrl+C puts them on the clipboard, E and the Export button's
// menu write the samples as CSV; the Export button sits in free room of the panel.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <fstream>

#include "app/main_window.h"
#include "drawing/paint_box_widget.h"
#include "program/program_fixture.h"

namespace {

// Sets up a running scope with a picture on the screen and a temporary folder for the exports.
// Each test queues a file name as the save dialog's answer, starts the export by key or menu, and
// reads the result back from the file or the clipboard. The answer must be queued first, because
// the dialog is answered during the key press itself.
class ScreenExport : public ProgramFixture {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp() keeps the test body from running, so nothing is exported
        // without a folder.
        ASSERT_TRUE(folder_.isValid());
        program.CommandLine = {"oscilloscope"};
        window.Create();
        window.show();
        QApplication::processEvents();
        Tick(20);
        Tick(20);
        // Lets the painting caused by the two ticks finish before a test takes the picture for
        // comparison.
        QApplication::processEvents();
    }

    // Sends the key to the focused widget, as typing would. The assert leaves only this helper, so
    // a test goes on after it and fails at its own checks.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(focus, &press);
    }

    std::string File(const char* name) const {
        return (folder_.path() + "/" + QString::fromLatin1(name)).toStdString();
    }

    // QImage's == is false for images of different formats, and a picture read back from a file or
    // the clipboard may have another format than the one painted. Both sides are therefore brought
    // to one format.
    static QImage Rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

    // Deletes the folder and its files when destroyed. It is declared before the window and so
    // outlives it.
    QTemporaryDir folder_;
    TForm1 window{program};
};

TEST_F(ScreenExport, CtrlSSavesTheScreensPixelsAsPng) {
    // Taken before the key is pressed. No tick runs in between, so the saved picture must equal
    // this one.
    const QImage screen = Rgb(window.PaintBox()->Picture());
    ASSERT_FALSE(screen.isNull());
    const std::string path = File("screen.png");
    dialogs.FileAnswers.push_back(path);
    // Ctrl+S arrives with the control character 0x13, 19, as S is the 19th letter.
    Key(Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"));
    ASSERT_EQ(dialogs.FileDialogs.size(), 1u);
    EXPECT_NE(dialogs.FileDialogs[0].Filter.find("*.png"), std::string::npos);
    QImage saved;
    ASSERT_TRUE(saved.load(QString::fromStdString(path), "PNG"));
    EXPECT_EQ(saved.size(), screen.size());
    EXPECT_TRUE(Rgb(saved) == screen);
    // Ctrl+S is not the S of the Fourier views.
    EXPECT_EQ(program.Mode, OperatingMode::ScopeRunning);
    EXPECT_TRUE(dialogs.Messages.empty());

    // The folder in this path does not exist, so the dialog succeeds and the writing fails. The
    // user must then get one message that names the path.
    const std::string nowhere = File("no such folder/screen.png");
    dialogs.FileAnswers.push_back(nowhere);
    Key(Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"));
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0], "error - cannot write the picture to " + nowhere);
}

TEST_F(ScreenExport, CtrlCCopiesTheScreen) {
    // Without this, a picture left on the clipboard earlier could pass for the copy.
    QApplication::clipboard()->clear();
    Key(Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    const QImage copied = QApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_TRUE(Rgb(copied) == Rgb(window.PaintBox()->Picture()));
    EXPECT_TRUE(dialogs.FileDialogs.empty());
}

TEST_F(ScreenExport, EAndTheExportMenuWriteTheSamplesAsCsv) {
    for (const QString& text : {QStringLiteral("e"), QStringLiteral("E")}) {
        // Each case of the letter writes its own file, so the second round cannot pass on the
        // first one's output.
        const std::string path = File(text == "e" ? "lower.csv" : "upper.csv");
        dialogs.FileAnswers.push_back(path);
        Key(Qt::Key_E, text == "E" ? Qt::ShiftModifier : Qt::NoModifier, text);
        std::ifstream csv(path);
        std::string header;
        // getline fails for a missing file as well as for an empty one.
        EXPECT_TRUE(std::getline(csv, header)) << path;
        EXPECT_EQ(header, "time_s,volts");
    }

    auto* button = window.findChild<QPushButton*>(QStringLiteral("ExportBtn"));
    ASSERT_NE(button, nullptr);
    // Beside Save and Load, which keep their places.
    EXPECT_EQ(button->geometry(), QRect(104, 288, 49, 17));
    // Load ends at 56 + 41 = 97, which leaves 7 pixels before the Export button at 104.
    EXPECT_EQ(window.findChild<QPushButton*>(QStringLiteral("LoadBtn"))->geometry(),
              QRect(56, 288, 41, 17));
    EXPECT_FALSE(button->toolTip().isEmpty());
    auto* menu = button->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> items = menu->actions();
    // The entries are picked by position below, item 0 for the picture and item 2 for the samples,
    // so the count is asserted first.
    ASSERT_EQ(items.size(), 3);
    const std::string path = File("menu.csv");
    dialogs.FileAnswers.push_back(path);
    items[2]->trigger();
    EXPECT_TRUE(std::ifstream(path).good());
    const std::string png = File("menu.png");
    dialogs.FileAnswers.push_back(png);
    items[0]->trigger();
    // An image that cannot be loaded is null, so this shows that the file exists and holds a
    // readable picture.
    EXPECT_FALSE(QImage(QString::fromStdString(png)).isNull());
}

}  // namespace
