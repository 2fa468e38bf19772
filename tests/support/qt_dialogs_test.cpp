#include "support/qt_dialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include "support/modal_runner.h"

namespace {

TEST(QtDialogsTest, MessageBoxGoesThroughTheModalRunner) {
    ScriptedModalRunner runner;
    QtDialogs dialogs(runner);
    dialogs.ShowMessage("cannot find a microphone");
    ASSERT_EQ(runner.Shown.size(), 1u);
    EXPECT_EQ(runner.Shown[0].ClassName, "QMessageBox");
    EXPECT_EQ(runner.Shown[0].Text("qt_msgbox_label"), "cannot find a microphone");
}

// The save dialog takes the filter entries, starts in the folder, keeps Qt's
// question before an existing file is replaced and adds no extension; its answer is
// the whole path, or nothing when cancelled.
TEST(QtDialogsTest, FileDialogsTakeTheFilterAndTheFolderAndGiveTheWholePath) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string start = folder.path().toStdString();
    ScriptedModalRunner runner;
    QtDialogs dialogs(runner);
    const std::string chosen = start + "/" + std::string(300, 'n');
    runner.OnShow = [&](QDialog& shown) {
        auto& dialog = dynamic_cast<QFileDialog&>(shown);
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog.nameFilters(), QStringList({"Audio File (*.WAV *.wav)", "All files (*)"}));
        EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
        EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_TRUE(dialog.defaultSuffix().isEmpty());
        dialog.selectFile(QString::fromStdString(chosen));
        return int(QDialog::Accepted);
    };
    const FileDialogRequest save{FileDialogRequest::Kind::Save,
                                 "Audio File (*.WAV *.wav);;All files (*)", start};
    EXPECT_EQ(dialogs.AskFileName(save), chosen);

    runner.OnShow = [](QDialog& shown) {
        EXPECT_EQ(dynamic_cast<QFileDialog&>(shown).acceptMode(), QFileDialog::AcceptOpen);
        return int(QDialog::Rejected);
    };
    FileDialogRequest open = save;
    open.DialogKind = FileDialogRequest::Kind::Open;
    EXPECT_EQ(dialogs.AskFileName(open), std::nullopt);
}

// The question about an unsaved recording: its text, the three buttons with their
// letters, Save first in line, and the button pressed (or the box closed) as answer.
TEST(QtDialogsTest, SaveDiscardCancelAnswersWithTheButtonPressed) {
    ScriptedModalRunner runner;
    QtDialogs dialogs(runner);
    const auto press = [&](QMessageBox::StandardButton button) {
        runner.OnShow = [button](QDialog& shown) {
            auto& box = dynamic_cast<QMessageBox&>(shown);
            EXPECT_EQ(box.text(), "Discard the unsaved recording of 3.00 seconds?");
            EXPECT_EQ(box.button(QMessageBox::Save)->text(), "&Save");
            EXPECT_EQ(box.button(QMessageBox::Discard)->text(), "&Discard");
            EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "&Cancel");
            EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Save));
            if (button != QMessageBox::NoButton) box.button(button)->click();
            return int(QDialog::Rejected);
        };
        return dialogs.AskSaveDiscardCancel("Discard the unsaved recording of 3.00 seconds?");
    };
    EXPECT_EQ(press(QMessageBox::Save), UnsavedAnswer::Save);
    EXPECT_EQ(press(QMessageBox::Discard), UnsavedAnswer::Discard);
    EXPECT_EQ(press(QMessageBox::Cancel), UnsavedAnswer::Cancel);
    EXPECT_EQ(press(QMessageBox::NoButton), UnsavedAnswer::Cancel);
    EXPECT_EQ(runner.Shown.size(), 4u);
}

}  // namespace

namespace {

// The question shows one button for each answer after the text, the preselected
// one as the default, and a Cancel button; the answer is the index of the button
// clicked.
TEST(QtDialogsTest, ChoiceQuestionAnswersWithTheIndexOfTheButtonClicked) {
    ScriptedModalRunner runner;
    QtDialogs dialogs(runner);
    const ChoiceQuestion question{"Which channel?", {"Channel 1", "Channel 2", "Mix"}, 2};
    std::string clicked = "Channel 2";
    runner.OnShow = [&](QDialog& shown) {
        auto& box = dynamic_cast<QMessageBox&>(shown);
        EXPECT_EQ(box.text(), "Which channel?");
        EXPECT_EQ(box.defaultButton()->text(), "Mix");
        EXPECT_NE(box.button(QMessageBox::Cancel), nullptr);
        for (QAbstractButton* button : box.buttons()) {
            if (button->text().toStdString() == clicked) button->click();
        }
        return 0;
    };
    EXPECT_EQ(dialogs.AskChoice(question), 1);
    clicked = "";
    runner.OnShow = [](QDialog& shown) {
        dynamic_cast<QMessageBox&>(shown).button(QMessageBox::Cancel)->click();
        return 0;
    };
    EXPECT_EQ(dialogs.AskChoice(question), std::nullopt);
}

}  // namespace
