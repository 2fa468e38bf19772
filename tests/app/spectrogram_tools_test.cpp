// The spectrogram's overlap control in the real window's tool column: shown only in
// the spectrogram view, its menu sets the overlap and the caption follows it.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "app/main_window.h"
#include "app/tool_column.h"
#include "program/program_fixture.h"

namespace {

// The tests set the program's view directly and then call the tool column's Refresh(), which
// carries the state over to the widgets. Without that call a check would see the column as it was
// before the change.
class SpectrogramToolsTest : public ProgramFixture {
  protected:
    void Show() {
        program.CommandLine = {"oscilloscope"};
        window.Create();
        window.show();
        QApplication::processEvents();
    }
    // The heading is found by its text within the tool column. Null means there is none, which the
    // test asserts before using it.
    QLabel* Heading() {
        for (QLabel* label : window.Tools()->findChildren<QLabel*>()) {
            if (label->text() == "Overlap") return label;
        }
        return nullptr;
    }
    QPushButton* Button() {
        return window.findChild<QPushButton*>(QStringLiteral("SpectrogramOverlapBtn"));
    }

    TForm1 window{program};
};

TEST_F(SpectrogramToolsTest, TheOverlapButtonShowsOnlyInTheSpectrogramView) {
    Show();
    ASSERT_NE(Button(), nullptr);
    ASSERT_NE(Heading(), nullptr);
    EXPECT_FALSE(Button()->isVisible());
    EXPECT_FALSE(Heading()->isVisible());
    // The heading has row 19 and the button row 20. Their places are checked while both are still
    // hidden, so the layout does not depend on the view.
    EXPECT_EQ(Heading()->geometry().top(), 19 * ToolColumn::RowHeight);
    EXPECT_EQ(Button()->geometry().top(), 20 * ToolColumn::RowHeight);
    program.View = ViewKind::Spectrogram;
    window.Tools()->Refresh();
    EXPECT_TRUE(Button()->isVisible());
    EXPECT_TRUE(Heading()->isVisible());
    EXPECT_EQ(Button()->text(), "75 %");
    // The spectrum is an analyser view too, yet it has no overlap to set, so the button must go
    // again.
    program.View = ViewKind::Spectrum;
    window.Tools()->Refresh();
    EXPECT_FALSE(Button()->isVisible());
}

TEST_F(SpectrogramToolsTest, ItsMenuOffersTheOverlapsAndSetsOne) {
    Show();
    program.View = ViewKind::Spectrogram;
    window.Tools()->Refresh();
    auto* menu = window.findChild<QMenu*>(QStringLiteral("SpectrogramOverlapBtnMenu"));
    ASSERT_NE(menu, nullptr);
    // Emitting the signal runs the menu's preparation without opening a popup, so the check mark
    // below reflects the current setting.
    emit menu->aboutToShow();
    QStringList texts;
    QAction* sevenEighths = nullptr;
    for (QAction* action : menu->actions()) {
        texts << action->text();
        if (action->text() == "87.5 %") sevenEighths = action;
    }
    EXPECT_EQ(texts, (QStringList{"0 %", "50 %", "75 %", "87.5 %"}));
    // Index 2 is 75 %, the overlap the program starts with.
    EXPECT_TRUE(menu->actions()[2]->isChecked());
    ASSERT_NE(sevenEighths, nullptr);
    sevenEighths->trigger();
    // 0.875 is 7/8 and exact in binary, so plain equality is enough.
    EXPECT_EQ(program.SpectrogramOverlap, 0.875);
    // The column reads the captions again at its next refresh (four times a second).
    window.Tools()->Refresh();
    EXPECT_EQ(Button()->text(), "87.5 %");
}

}  // namespace
