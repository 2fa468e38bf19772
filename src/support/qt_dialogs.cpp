#include "support/qt_dialogs.h"

#include <QApplication>
#include <QMessageBox>

#include "support/modal_runner.h"

void QtDialogs::ShowMessage(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(),
                    QString::fromStdString(text), QMessageBox::Ok, QApplication::activeWindow());
    runner_.RunModal(box);
}
