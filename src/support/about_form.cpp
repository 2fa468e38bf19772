/*
 * Builds the About dialog at fixed pixel positions, paints the program's picture and runs the
 * dialog modally. The constructor fills in the default texts, ShowAboutBox replaces them with the
 * composed ones, and FormShow then styles the link. A click travels from LinkLabel through its
 * Clicked callback to weblabelClick, which passes the link to the process launcher.
 */
#include "support/about_form.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <cmath>
#include <numbers>

#include "support/error_reporting.h"
#include "support/external_process.h"
#include "support/modal_runner.h"

namespace {

// The link's background while a browser exists.
const QColor LinkBackground(0xC0, 0xC0, 0xC0);

// MS Sans Serif, 11 pixels high, or the desktop's sans-serif face where it is
// not installed.
QFont DialogFont() {
    QFont font;
    font.setFamilies({"MS Sans Serif", "Liberation Sans", "DejaVu Sans", "sans-serif"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

void PlaceLabel(QLabel& label, const char* name, int x, int y) {
    label.setObjectName(name);
    label.move(x, y);
}

// The labels sit in no layout, so each must be resized to its new text or a longer one would be
// clipped.
void SetLabelText(QLabel& label, const std::string& text) {
    label.setText(QString::fromStdString(text));
    label.adjustSize();
}

}  // namespace

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // Qt sends the release to the label that got the press even if the pointer has left it, so the
    // rect test drops a press dragged off the link. Calling an empty Clicked would throw, hence
    // the last test.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        Clicked) {
        Clicked();
    }
}

// The child widgets are members, not heap objects. Panel1 must stay declared before the labels it
// parents: members are destroyed in reverse order, so the labels detach first and Panel1 never
// tries to delete them. The three references must outlive the box.
TAboutBox::TAboutBox(AboutSettings& settings, ExternalProcess& launcher, ErrorReporting& errors,
                     QWidget* parent)
    : QDialog(parent),
      OKButton(this),
      Panel1(this),
      ProgramIcon(&Panel1),
      ProductName(&Panel1),
      Version(&Panel1),
      Label1(&Panel1),
      AuthorLabel(&Panel1),
      weblabel(&Panel1),
      settings_(settings),
      launcher_(launcher),
      errors_(errors) {
    setObjectName("WkAboutBox");
    setWindowTitle("About");
    setFixedSize(298, 172);
    setPalette(QPalette(palette().color(QPalette::Button)));
    setAutoFillBackground(true);
    // Child widgets inherit this font, so it is set before FormCreate sizes the labels to their
    // texts.
    setFont(DialogFont());

    OKButton.setObjectName("OKButton");
    OKButton.setGeometry(111, 140, 75, 25);
    OKButton.setText("OK");
    OKButton.setDefault(true);
    connect(&OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });

    Panel1.setObjectName("Panel1");
    Panel1.setGeometry(8, 8, 281, 129);
    // Inner and outer bevel lowered.
    Panel1.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1.setLineWidth(2);

    ProgramIcon.setObjectName("ProgramIcon");
    ProgramIcon.setGeometry(8, 8, 64, 64);
    ProgramIcon.setScaledContents(true);
    ProgramIcon.setPixmap(ProgramPicture(64));

    PlaceLabel(ProductName, "ProductName", 88, 16);
    PlaceLabel(Version, "Version", 88, 40);
    PlaceLabel(Label1, "Label1", 88, 56);
    Label1.setText("Element Ident");
    PlaceLabel(AuthorLabel, "AuthorLabel", 8, 88);
    PlaceLabel(weblabel, "weblabel", 8, 104);
    weblabel.resize(129, 13);
    weblabel.setCursor(Qt::PointingHandCursor);
    weblabel.Clicked = [this] { weblabelClick(); };

    OKButton.setFocus();
    FormCreate();
}

void TAboutBox::FormCreate() {
    ShowTexts(AboutBoxOnCreate(settings_));
}

void TAboutBox::ShowTexts(const AboutBoxTexts& texts) {
    setWindowTitle(QString::fromStdString(texts.Caption));
    SetLabelText(ProductName, texts.ProductName);
    SetLabelText(Version, texts.Version);
    SetLabelText(Label1, texts.Label1);
    SetLabelText(AuthorLabel, texts.Author);
    SetLabelText(weblabel, texts.WebLabel);
}

bool TAboutBox::BrowserExists() const {
    return !FindProgram(settings_.BrowserPath).empty();
}

// Not a Qt event handler: the caller runs it before showing the box. Without a browser the link
// takes the dialog's own background and so blends in.
void TAboutBox::FormShow() {
    const bool browser = BrowserExists();
    QFont font = weblabel.font();
    font.setUnderline(browser);
    weblabel.setFont(font);
    QPalette colours = weblabel.palette();
    colours.setColor(QPalette::Window,
                     browser ? LinkBackground : palette().color(QPalette::Window));
    weblabel.setPalette(colours);
    // A label does not paint its Window colour unless this is on.
    weblabel.setAutoFillBackground(true);
    weblabel.setCursor(browser ? Qt::PointingHandCursor : Qt::ArrowCursor);
    weblabel.adjustSize();
}

void TAboutBox::weblabelClick() {
    // Looked up again at each click, since the browser may have come or gone since FormShow styled
    // the link.
    if (!BrowserExists()) return;
    // The link is taken from the label, so the browser gets exactly the text shown.
    launcher_.RunProgramWords({settings_.BrowserPath, weblabel.text().toStdString()});
    if (errors_.HasErrors()) errors_.ShowErrors();
}

void TAboutBox::OKButtonClick() {
    done(QDialog::Accepted);
}

QPixmap ProgramPicture(int size) {
    // Drawn on a 64-unit square, as the scalable desktop icon is.
    QPixmap picture(size, size);
    // A new pixmap's contents are undefined, so it is cleared before the rounded corners leave
    // parts of it unpainted.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Everything below is in 64-unit coordinates, pen widths included; size 32 gives a factor of
    // 0.5, which integer division would turn into 0.
    painter.scale(size / 64.0, size / 64.0);

    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.5));
    painter.setBrush(QColor(0xB8, 0xB8, 0xB0));
    painter.drawRoundedRect(QRectF(2, 6, 60, 52), 6, 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x10, 0x30, 0x10));
    painter.drawRoundedRect(QRectF(7, 11, 50, 42), 3, 3);

    painter.setPen(QPen(QColor(0x50, 0x70, 0x80), 0.8));
    // Verticals at 17, 27, 37 and 47 split the 50-unit screen into five columns; the horizontals
    // at 21.5, 32 and 42.5 split its 42 units into four rows.
    for (int i = 1; i < 5; ++i) painter.drawLine(QLineF(7 + i * 10, 12, 7 + i * 10, 52));
    for (int i = 1; i < 4; ++i) painter.drawLine(QLineF(8, 11 + i * 10.5, 56, 11 + i * 10.5));

    QPainterPath trace;
    for (int x = 0; x <= 48; ++x) {
        // Two sine periods of 24 units each, centred on the middle grid line. Since y grows
        // downwards, the minus makes the trace rise first: x = 6 gives the point (14, 19).
        const QPointF point(8 + x, 32 - 13 * std::sin(x * 2 * std::numbers::pi / 24));
        if (x == 0) {
            trace.moveTo(point);
        } else {
            trace.lineTo(point);
        }
    }
    painter.setPen(QPen(QColor(0xFF, 0xFF, 0x00), 2.5));
    // drawPath also fills with the current brush, so the dark screen brush must go or it would
    // fill the area under the curve.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(trace);
    return picture;
}

void AboutFormBox::ShowAboutBox(std::string_view productTitle, std::string_view versionText,
                                std::string_view captionSpec) {
    const AboutBoxTexts texts = ComposeAboutBox(settings_, productTitle, versionText, captionSpec);
    // The box lives on the stack, so RunModal must not return before the dialog has closed.
    TAboutBox box(settings_, launcher_, errors_);
    box.ShowTexts(texts);
    box.FormShow();
    runner_.RunModal(box);
}
