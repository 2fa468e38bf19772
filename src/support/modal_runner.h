// Shows the library's modal windows. The program runs them for real; tests use
// the scripted runner, which records what a window shows instead of blocking.
#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <string>
#include <vector>

class ModalRunner {
  public:
    virtual ~ModalRunner() = default;
    // Shows dialog modally and returns its modal result.
    virtual int RunModal(QDialog& dialog) = 0;
};

// QDialog::exec.
class ExecModalRunner final : public ModalRunner {
  public:
    int RunModal(QDialog& dialog) override { return dialog.exec(); }
};

// What a dialog showed when it was run.
struct ShownDialog {
    std::string ClassName;
    std::string Caption;
    // Texts of the named labels, buttons and text boxes, by object name.
    std::map<std::string, std::string> Texts;

    std::string Text(const std::string& objectName) const;
};

class ScriptedModalRunner : public ModalRunner {
  public:
    std::vector<ShownDialog> Shown;
    // Runs on the live dialog after its contents were recorded (a test may look
    // at the widgets or press a button); its value is the modal result.
    std::function<int(QDialog&)> OnShow;
    // The modal result when there is no OnShow.
    int Result = QDialog::Accepted;

    int RunModal(QDialog& dialog) override;
};

// The record of dialog's caption and the texts of its named children.
ShownDialog RecordDialog(const QDialog& dialog);
