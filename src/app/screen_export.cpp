#include "app/screen_export.h"

#include <QByteArray>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>

#include "program/files/file_dialogs.h"
#include "program/shell/program.h"

bool WriteScreenPng(const QImage& picture, const std::string& path) {
    // QSaveFile writes beside the target and renames it only once whole.
    QSaveFile file(QFile::decodeName(QByteArray::fromStdString(path)));
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (!picture.save(&file, "PNG")) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void SaveScreenPng(Program& program, const QImage& picture) {
    // A copy of the picture as it is now: the live screen moves on while the dialog
    // is open.
    const QImage shot = picture.copy();
    std::string name;
    if (!AskSaveFileName(program, name, "PNG image (*.png *.PNG);;All files (*)")) return;
    if (!WriteScreenPng(shot, name)) {
        program.Services.Messages.ShowMessage("error - cannot write the picture to " + name);
    }
}

void CopyScreenToClipboard(const QImage& picture) {
    QGuiApplication::clipboard()->setImage(picture.copy());
}
