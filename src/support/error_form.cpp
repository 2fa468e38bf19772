/*
 * Shows a stack of error texts in a modal window. ShowErrorWindow makes a new form for each
 * report, sets its captions, copies the records into the memo and hands the form to the runner.
 * The button and Esc both end in Button1Click, so either way the result is Accepted.
 */
#include "support/error_form.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QPalette>

#include "support/short_string.h"

namespace {

// Courier New, 11 pixels high; where it is not installed, another monospaced
// face, so the texts keep their columns.
QFont CourierNew() {
    QFont font;
    font.setFamilies({"Courier New", "Liberation Mono", "DejaVu Sans Mono", "monospace"});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(11);
    // QFontInfo describes the face really chosen, not the one asked for. The system font replaces
    // the whole object, so the pixel size has to be set again.
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(11);
    }
    return font;
}

}  // namespace

// The child widgets are members, not heap objects. They are destroyed before the QDialog base and
// leave its child list then, so Qt does not delete them a second time.
TErrorForm::TErrorForm(QWidget* parent)
    : QDialog(parent), Label1(this), Label2(this), Memo1(this), Button1(this) {
    setObjectName("ErrorForm");
    setWindowTitle("Error");
    setFixedSize(471, 177);
    setPalette(QPalette(palette().color(QPalette::Button)));
    setAutoFillBackground(true);
    setFont(CourierNew());

    Label1.setObjectName("Label1");
    Label1.move(8, 8);
    Label2.setObjectName("Label2");
    Label2.move(376, 144);

    Memo1.setObjectName("Memo1");
    Memo1.setGeometry(8, 24, 457, 113);
    Memo1.setReadOnly(true);
    Memo1.setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1.setFocusPolicy(Qt::ClickFocus);
    Memo1.setFont(CourierNew());
    QPalette memoColours = Memo1.palette();
    memoColours.setColor(QPalette::Base, Qt::black);
    memoColours.setColor(QPalette::Text, Qt::white);
    Memo1.setPalette(memoColours);

    Button1.setObjectName("Button1");
    Button1.setGeometry(8, 144, 241, 25);
    Button1.setText("Ok");
    Button1.setDefault(true);
    Button1.setFocus();
    connect(&Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TErrorForm::Button1Click() {
    done(QDialog::Accepted);
}

void TErrorForm::keyPressEvent(QKeyEvent* event) {
    // The button is the cancel button too: Esc presses it.
    if (event->key() == Qt::Key_Escape) {
        Button1Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FillMemoFromStack(const HardStack& stack, QPlainTextEdit& memo) {
    memo.clear();
    const auto recordSize = static_cast<std::size_t>(stack.RecordSize());
    // The top record has the highest index: with 3 records the order is 2, 1, 0. The index must be
    // signed, since an empty stack starts at -1 and skips the loop.
    for (std::int32_t n = stack.Count() - 1; n >= 0; --n) {
        const std::string text = FromShortStringRecord({stack.ItemPtr(n), recordSize});
        memo.appendPlainText(QString::fromStdString(text));
    }
}

void ErrorFormWindow::ShowErrorWindow(const std::string& caption, const HardStack& stack) {
    TErrorForm form;
    form.setWindowTitle(QString::fromStdString(caption));
    form.Button1.setText(QString::fromStdString(errors_.ErrorButtonCaption));
    form.Label1.setText(QString());
    form.Label2.setText(QStringLiteral("m:") + QString::number(errors_.AllocatedBytes));
    // No layout manages the label, so it must be resized to fit the number.
    form.Label2.adjustSize();
    FillMemoFromStack(stack, form.Memo1);
    // The form is a local object, so the runner must be done with it on return.
    runner_.RunModal(form);
}
