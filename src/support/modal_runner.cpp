/*
 * Copies what a dialog displays into plain strings, then lets a callback or a fixed value answer
 * in the user's place. The record is taken first, so changes made by the callback do not appear in
 * it.
 */
#include "support/modal_runner.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

std::string ShownDialog::Text(const std::string& objectName) const {
    const auto found = Texts.find(objectName);
    // An unknown name and a widget with empty text give the same result.
    return found == Texts.end() ? std::string() : found->second;
}

ShownDialog RecordDialog(const QDialog& dialog) {
    ShownDialog shown;
    shown.ClassName = dialog.metaObject()->className();
    shown.Caption = dialog.windowTitle().toStdString();
    // The search is recursive, so widgets nested in containers are found too. If two share a name,
    // the later one's text replaces the earlier one's.
    for (const QWidget* child : dialog.findChildren<QWidget*>()) {
        const std::string name = child->objectName().toStdString();
        if (name.empty()) continue;
        if (const auto* label = qobject_cast<const QLabel*>(child)) {
            shown.Texts[name] = label->text().toStdString();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(child)) {
            shown.Texts[name] = button->text().toStdString();
        } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(child)) {
            shown.Texts[name] = plain->toPlainText().toStdString();
        } else if (const auto* rich = qobject_cast<const QTextEdit*>(child)) {
            shown.Texts[name] = rich->toPlainText().toStdString();
        } else if (const auto* line = qobject_cast<const QLineEdit*>(child)) {
            shown.Texts[name] = line->text().toStdString();
        }
    }
    return shown;
}

int ScriptedModalRunner::RunModal(QDialog& dialog) {
    Shown.push_back(RecordDialog(dialog));
    return OnShow ? OnShow(dialog) : Result;
}
