/*
 * Drives the error window without a user. Texts are pushed or latched in ErrorReporting,
 * ShowErrors passes them to ErrorFormWindow, and the scripted runner records the resulting dialog
 * in Shown. The tests read the recorded controls by name, or use OnShow to inspect and operate the
 * form while ShowErrors is still running. ShowErrors comes after all the texts are in, because it
 * also empties the error state it displays.
 */
#include "support/error_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QKeyEvent>

#include "support/support_library.h"

namespace {

class ErrorFormTest : public testing::Test {
  protected:
    ErrorReporting errors;
    ScriptedModalRunner runner;
    ErrorFormWindow window{errors, runner};

    // The window needs a reference to errors when it is built, so errors learns of the window only
    // afterwards, here.
    void SetUp() override { errors.SetErrorWindow(&window); }
};

TEST_F(ErrorFormTest, ShowErrorsListsNewestFirstAndResets) {
    errors.PushError("A");
    errors.PushError("B");
    errors.LatchError("C");
    errors.ShowErrors();

    ASSERT_EQ(runner.Shown.size(), 1u);
    const ShownDialog& shown = runner.Shown[0];
    EXPECT_EQ(shown.ClassName, "TErrorForm");
    // The latched text counts as the newest, so it stands above the pushed ones.
    EXPECT_EQ(shown.Text("Memo1"), "C\nB\nA");
    EXPECT_EQ(shown.Caption, "");
    EXPECT_EQ(shown.Text("Button1"), "");
    EXPECT_EQ(shown.Text("Label1"), "");
    // Each record takes 256 bytes, and the latched text becomes a record too: 3 * 256 = 768.
    EXPECT_EQ(shown.Text("Label2"), "m:768") << "the three records of the shown copy";
    EXPECT_FALSE(errors.HasErrors());
    EXPECT_TRUE(errors.ErrorStack().Empty());
    EXPECT_EQ(errors.AllocatedBytes, 0);
}

TEST_F(ErrorFormTest, LatchKeepsTheFirstTextAndCaptionsComeFromSettings) {
    errors.ErrorWindowCaption = "Problems";
    errors.ErrorButtonCaption = "Close";
    errors.LatchError("T1");
    // The latch is already taken by T1, so this text is dropped.
    errors.LatchError("T2");
    errors.ShowErrors();
    ASSERT_EQ(runner.Shown.size(), 1u);
    EXPECT_EQ(runner.Shown[0].Text("Memo1"), "T1");
    EXPECT_EQ(runner.Shown[0].Caption, "Problems");
    EXPECT_EQ(runner.Shown[0].Text("Button1"), "Close");
}

TEST_F(ErrorFormTest, WindowLayoutAndKeys) {
    errors.PushError("only");
    std::vector<int> results;
    runner.OnShow = [&](QDialog& dialog) {
        auto& form = dynamic_cast<TErrorForm&>(dialog);
        EXPECT_EQ(form.size(), QSize(471, 177));
        EXPECT_EQ(form.Memo1.geometry(), QRect(8, 24, 457, 113));
        EXPECT_EQ(form.Button1.geometry(), QRect(8, 144, 241, 25));
        EXPECT_EQ(form.Label1.pos(), QPoint(8, 8));
        EXPECT_EQ(form.Label2.pos(), QPoint(376, 144));
        EXPECT_TRUE(form.Memo1.isReadOnly());
        EXPECT_EQ(form.Memo1.palette().color(QPalette::Base), QColor(Qt::black));
        EXPECT_EQ(form.Memo1.palette().color(QPalette::Text), QColor(Qt::white));
        EXPECT_TRUE(QFontInfo(form.Memo1.font()).fixedPitch());
        EXPECT_TRUE(form.Button1.isDefault());

        form.show();
        for (const int key : {Qt::Key_Escape, Qt::Key_Return}) {
            // Clears the result of the previous key, so that a key which does nothing cannot pass
            // on an old Accepted. The form is shown again because the previous key closed it.
            form.setResult(0);
            form.show();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(&form, &press);
            results.push_back(form.result());
            EXPECT_FALSE(form.isVisible()) << key;
        }
        return form.result();
    };
    errors.ShowErrors();
    // Escape must give Accepted as Return does, although a plain QDialog rejects on Escape.
    EXPECT_EQ(results, (std::vector<int>{QDialog::Accepted, QDialog::Accepted}));
}

TEST_F(ErrorFormTest, FillMemoReplacesEarlierLines) {
    HardStack stack(errors);
    stack.Init(3, 256);
    stack.Push(ToShortStringRecord("first"));
    stack.Push(ToShortStringRecord("second"));
    QPlainTextEdit memo;
    memo.setPlainText("stale");
    FillMemoFromStack(stack, memo);
    EXPECT_EQ(memo.toPlainText(), "second\nfirst");
    // An empty stack must also wipe the memo, not leave the two lines from before.
    stack.Clear();
    FillMemoFromStack(stack, memo);
    EXPECT_EQ(memo.toPlainText(), "");
}

TEST(SupportLibraryTest, FailedStartIsShownInTheErrorWindow) {
    ScriptedModalRunner runner;
    SupportLibrary support(runner);
    // Two failures meet in one text: no message file is set, so reading message 41 gives err 2,
    // and the start itself fails with the 2 at the end.
    support.Launcher.RunProgram("no-such-browser http://host/orvel.htm");
    ASSERT_TRUE(support.Errors.HasErrors());
    support.Errors.ShowErrors();
    ASSERT_EQ(runner.Shown.size(), 1u);
    EXPECT_EQ(runner.Shown[0].Text("Memo1"),
              "error reading message file \"\" - index 41 err 2"
              " - execute no-such-browser http://host/orvel.htm 2");
    EXPECT_EQ(runner.Shown[0].Text("Label2"), "m:256");
    EXPECT_FALSE(support.Errors.HasErrors());
}

}  // namespace
