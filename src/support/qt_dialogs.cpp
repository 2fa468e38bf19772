#include "support/qt_dialogs.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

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
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(QString::fromStdString(request.Filter).split(QStringLiteral(";;")));
    if (!request.InitialDir.empty()) {
        dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(request.InitialDir)));
    }
    if (runner_.RunModal(dialog) != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    return QFile::encodeName(chosen.front()).toStdString();
}
