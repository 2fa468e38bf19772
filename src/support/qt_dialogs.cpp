/*
 * Builds each dialog as a local Qt object, runs it through the shared modal runner and turns the
 * outcome into the plain types of the Dialogs interface. The file and calibration dialogs are
 * judged by the runner's return value, the two question boxes by the button clicked. A runner that
 * clicks nothing therefore gets a cancel from those boxes, whatever value it returns.
 */
#include "support/qt_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include <vector>

#include "support/calibration_dialog.h"
#include "support/modal_runner.h"

void QtDialogs::ShowMessage(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(),
                    QString::fromStdString(text), QMessageBox::Ok, QApplication::activeWindow());
    runner_.RunModal(box);
}

std::optional<std::string> QtDialogs::AskFileName(const FileDialogRequest& request) {
    const bool save = request.DialogKind == FileDialogRequest::Kind::Save;
    QFileDialog dialog(QApplication::activeWindow());
    // Qt's own defaults otherwise: no title, no default suffix (a name typed without
    // an extension is used as typed), and the save dialog asks before it overwrites.
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile accepts a name that does not exist yet, which saving needs; ExistingFile does not.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // "Audio File (*.WAV *.wav);;All files (*)" becomes two entries in the filter list.
    dialog.setNameFilters(QString::fromStdString(request.Filter).split(QStringLiteral(";;")));
    if (!request.InitialDir.empty()) {
        dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(request.InitialDir)));
    }
    // Checked before the selection is read, since a cancelled dialog may still have a file
    // selected.
    if (runner_.RunModal(dialog) != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    // Paths use Qt's file name encoding in both directions, unlike the message texts, which are
    // UTF-8.
    return QFile::encodeName(chosen.front()).toStdString();
}

UnsavedAnswer QtDialogs::AskSaveDiscardCancel(const std::string& question) {
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(),
                    QString::fromStdString(question),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                    QApplication::activeWindow());
    // Each button answers to its letter as well (the box takes a mnemonic without Alt).
    box.button(QMessageBox::Save)->setText(QStringLiteral("&Save"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("&Discard"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("&Cancel"));
    box.setDefaultButton(QMessageBox::Save);
    // Esc or closing the window then counts as a click on Cancel.
    box.setEscapeButton(QMessageBox::Cancel);
    runner_.RunModal(box);
    // Null when no button was clicked; it then matches neither comparison and the answer is
    // Cancel.
    const QAbstractButton* clicked = box.clickedButton();
    if (clicked == box.button(QMessageBox::Save)) return UnsavedAnswer::Save;
    if (clicked == box.button(QMessageBox::Discard)) return UnsavedAnswer::Discard;
    return UnsavedAnswer::Cancel;
}

std::optional<int> QtDialogs::AskChoice(const ChoiceQuestion& question) {
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(),
                    QString::fromStdString(question.Text), QMessageBox::Cancel,
                    QApplication::activeWindow());
    // Kept in the order of Answers, so a button's position is the index to return: a click on the
    // second answer gives 1.
    std::vector<QPushButton*> buttons;
    for (const std::string& answer : question.Answers)
        buttons.push_back(box.addButton(QString::fromStdString(answer), QMessageBox::AcceptRole));
    // An index out of range sets no default button here and leaves the choice to Qt.
    if (question.Preselected >= 0 && question.Preselected < static_cast<int>(buttons.size()))
        box.setDefaultButton(buttons[static_cast<std::size_t>(question.Preselected)]);
    runner_.RunModal(box);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
    }
    // Reached when Cancel was clicked or no button was.
    return std::nullopt;
}

std::optional<CalibrationAnswer> QtDialogs::AskCalibration(const CalibrationQuestion& question) {
    CalibrationDialog dialog(question, QApplication::activeWindow());
    return dialog.Answer(runner_.RunModal(dialog));
}
