// The About box as a Qt dialog: a lowered panel with the program's picture, the
// product title, the build number, the version text, the author line and the web
// link, and an OK button. A click on the link starts the browser through the
// process launcher, with the link as its one argument, and shows any failure in
// the error window.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <functional>

#include "support/about_box.h"

class ErrorReporting;
class ExternalProcess;
class ModalRunner;

// A label that reports a click of the left mouse button.
class LinkLabel : public QLabel {
  public:
    using QLabel::QLabel;
    std::function<void()> Clicked;

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TAboutBox : public QDialog {
    Q_OBJECT

  public:
    TAboutBox(AboutSettings& settings, ExternalProcess& launcher, ErrorReporting& errors,
              QWidget* parent = nullptr);

    QPushButton OKButton;
    QFrame Panel1;
    QLabel ProgramIcon;
    QLabel ProductName;
    QLabel Version;
    QLabel Label1;
    QLabel AuthorLabel;
    LinkLabel weblabel;

    // Shows the texts of a newly created box.
    void FormCreate();
    // Puts texts on the caption and the labels.
    void ShowTexts(const AboutBoxTexts& texts);
    // Styles the link by whether the browser exists: underlined on silver with a
    // pointing hand, or plain text.
    void FormShow();
    // Starts the browser on the link when it exists, then reports any failure.
    void weblabelClick();
    // Modal result OK, closes the box.
    void OKButtonClick();

    // Whether the browser of the settings exists (a file, or a name on PATH).
    bool BrowserExists() const;

  private:
    AboutSettings& settings_;
    ExternalProcess& launcher_;
    ErrorReporting& errors_;
};

// The program's picture, as the desktop icon draws it: a scope screen with its
// grid and a trace.
QPixmap ProgramPicture(int size);

// Shows the TAboutBox through the modal runner.
class AboutFormBox final : public AboutBox {
  public:
    AboutFormBox(AboutSettings& settings, ExternalProcess& launcher, ErrorReporting& errors,
                 ModalRunner& runner)
        : settings_(settings), launcher_(launcher), errors_(errors), runner_(runner) {}

    void ShowAboutBox(std::string_view productTitle, std::string_view versionText,
                      std::string_view captionSpec) override;

  private:
    AboutSettings& settings_;
    ExternalProcess& launcher_;
    ErrorReporting& errors_;
    ModalRunner& runner_;
};
