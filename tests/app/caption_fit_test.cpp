// Every caption of the panel at its longest is seen whole with the real font: the
// text is no wider than the room its control gives it. A caption that needed a
// smaller font carries the whole text as its tooltip.
#include "app/caption_fit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "app/main_window.h"
#include "program/program_fixture.h"
#include "program/shell/panel.h"

namespace {

// Builds the real window around the fixture's program and lets the pending events run, so that
// layout and fonts are settled before a test measures a control. The tests then set captions
// through the form's models and measure the Qt widgets that show them.
class CaptionFit : public ProgramFixture {
  protected:
    void SetUp() override {
        program.CommandLine = {"oscilloscope"};
        window.Create();
        window.show();
        QApplication::processEvents();
    }
    // As a member of the derived class the window is built after the fixture's program and
    // destroyed before it.
    TForm1 window{program};
};

// One row pairs a model with the object name of its widget. Both must mean the same control, since
// the caption is set through the one and measured on the other.
struct ButtonCaption {
    Button FormControls::*model;
    const char* name;
    std::string caption;
};

TEST_F(CaptionFit, EveryButtonCaptionAtItsLongestIsSeenWhole) {
    // A button stands here once for each caption it can take. The longest Play number comes from
    // 600 x 190,000 = 114,000,000 samples, doubled to 228,000,000.
    const ButtonCaption captions[] = {
        {&FormControls::StartOscBtn, "StartOscBtn", "Start Oscilloscope"},
        {&FormControls::StartOscBtn, "StartOscBtn", "Stop Oscilloscope"},
        {&FormControls::RecordBtn, "RecordBtn", RecordCaption(600)},
        {&FormControls::RecordBtn, "RecordBtn", "Stop.."},
        // The longest recording: 600 s at 190,000 Hz.
        {&FormControls::PlaySoundBtn, "PlaySoundBtn", "Play:228000000"},
        {&FormControls::PlaySoundBtn, "PlaySoundBtn", "Play:22345500"},
        {&FormControls::PlaySoundBtn, "PlaySoundBtn", "Stop Play"},
        {&FormControls::OnTopBtn, "OnTopBtn", "Stay onTop"},
        {&FormControls::OnTopBtn, "OnTopBtn", "On top"},
        {&FormControls::OnTopBtn, "OnTopBtn", "Normal"},
        {&FormControls::ShowBtn, "ShowBtn", "Show recorded on Screen"},
        {&FormControls::SaveBtn, "SaveBtn", "Save"},
        {&FormControls::LoadBtn, "LoadBtn", "Load"},
        {&FormControls::InfoBtn, "InfoBtn", "Driver"},
        {&FormControls::AboutBtn, "AboutBtn", "About"},
        {&FormControls::HelpBtn, "HelpBtn", "Help"},
        {&FormControls::FSButton, "FSButton", "F-Spect"},
        {&FormControls::FCurveButton, "FCurveButton", "F-Curve "},
    };
    const QFont windowFont = window.font();
    for (const ButtonCaption& c : captions) {
        SCOPED_TRACE(c.caption);
        (program.Form.*c.model).SetCaption(c.caption);
        auto* button = window.findChild<QPushButton*>(QString::fromLatin1(c.name));
        ASSERT_NE(button, nullptr);
        const QString text = QString::fromStdString(c.caption);
        EXPECT_EQ(button->text(), text);
        const int width = QFontMetrics(button->font()).horizontalAdvance(text);
        EXPECT_LE(width, CaptionRoom(*button)) << "room " << CaptionRoom(*button);
        EXPECT_TRUE(CaptionFits(*button, text, button->font()));
        // pixelSize() gives -1 for a font sized in points, so the comparison relies on both fonts
        // being sized in pixels.
        const bool smaller = button->font().pixelSize() < windowFont.pixelSize();
        // The tooltip must also go away again. RecordBtn takes its long caption first and "Stop.."
        // next, so a tooltip left over from the first would fail here.
        EXPECT_EQ(button->toolTip(), smaller ? text : QString());
        // A caption that fits in the window's font keeps it.
        EXPECT_EQ(smaller, !CaptionFits(*button, text, windowFont));
    }
    // This button has no row in the table, so it is measured with the caption it already has.
    auto* exportButton = window.findChild<QPushButton*>(QStringLiteral("ExportBtn"));
    ASSERT_NE(exportButton, nullptr);
    EXPECT_TRUE(CaptionFits(*exportButton, exportButton->text(), exportButton->font()));
}

TEST_F(CaptionFit, LabelsAndChoicesAtTheirLongestAreSeenWhole) {
    const std::pair<Label FormControls::*, std::string> labels[] = {
        {&FormControls::Label3, "Samples per second: 190000"},
        {&FormControls::Label2, "Samples per pixel 10"},
        {&FormControls::Label1, "Frames per second 100"},
    };
    for (const auto& [model, caption] : labels) {
        SCOPED_TRACE(caption);
        (program.Form.*model).SetCaption(caption);
        // The model's own Name finds the widget, so this table needs no name column.
        auto* label = window.findChild<QLabel*>(QString::fromStdString((program.Form.*model).Name));
        ASSERT_NE(label, nullptr);
        // contentsRect() leaves out the frame and margins, which makes it the width the text
        // really has.
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()),
                  label->contentsRect().width());
    }
    for (QRadioButton* radio : window.findChildren<QRadioButton*>()) {
        SCOPED_TRACE(radio->text().toStdString());
        // A radio button's size hint covers its indicator as well as its text, so the whole hint
        // must fit.
        EXPECT_LE(radio->sizeHint().width(), radio->width());
    }
}

}  // namespace
