// The error window: the collected error texts, newest first, in a read-only
// memo, the library's byte count and one button that closes it (Enter and Esc
// both press it).
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "support/error_reporting.h"
#include "support/modal_runner.h"

class TErrorForm : public QDialog {
    Q_OBJECT

  public:
    explicit TErrorForm(QWidget* parent = nullptr);

    QLabel Label1;
    QLabel Label2;
    QPlainTextEdit Memo1;
    QPushButton Button1;

    // Modal result OK, closes the window.
    void Button1Click();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Memo lines := the texts of stack's records, newest (top) first.
void FillMemoFromStack(const HardStack& stack, QPlainTextEdit& memo);

// Shows ErrorReporting's reports in a TErrorForm through the modal runner.
class ErrorFormWindow final : public ErrorWindow {
  public:
    ErrorFormWindow(ErrorReporting& errors, ModalRunner& runner)
        : errors_(errors), runner_(runner) {}

    void ShowErrorWindow(const std::string& caption, const HardStack& stack) override;

  private:
    ErrorReporting& errors_;
    ModalRunner& runner_;
};
