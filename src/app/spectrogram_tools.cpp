/*
 * Adds a heading and a menu button to the tool column. Both read the program through callbacks,
 * which capture it by reference, so the program must outlive the column. Choosing an overlap calls
 * SetSpectrogramOverlap.
 */
#include "app/spectrogram_tools.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include "analysis/spectrogram_columns.h"
#include "app/tool_column.h"
#include "program/analyser/spectrogram_view.h"
#include "program/shell/program.h"

namespace {

constexpr int HeadingRow = 19;
constexpr int OverlapRow = 20;

QString OverlapText(double overlap) {
    // Three significant digits: 0.5 reads "50 %", 0.875 reads "87.5 %".
    return QString::number(overlap * 100, 'g', 3) + QStringLiteral(" %");
}

}  // namespace

void AddSpectrogramTools(ToolColumn& tools, Program& program) {
    const auto shown = [&program] { return program.View == ViewKind::Spectrogram; };
    tools.AddHeading(HeadingRow, QStringLiteral("Overlap"), shown);
    tools.AddMenuButton(
        OverlapRow, QStringLiteral("SpectrogramOverlapBtn"),
        QStringLiteral("Overlap of the spectrogram's columns: a new column every FFT size x "
                       "(1 - overlap) samples, from every sample"),
        ToolColumn::Entry{[&program] { return OverlapText(program.SpectrogramOverlap); }, shown},
        [&program](QMenu& menu) {
            for (const double overlap : SpectrogramOverlaps) {
                QAction* action = menu.addAction(OverlapText(overlap));
                action->setCheckable(true);
                // Compared exactly, so a mark needs the very value from the list; a nearly equal
                // one would leave every entry unmarked.
                action->setChecked(overlap == program.SpectrogramOverlap);
                // overlap is copied because the loop variable is gone by the time of the click.
                QObject::connect(action, &QAction::triggered, &menu,
                                 [&program, overlap] { SetSpectrogramOverlap(program, overlap); });
            }
        });
}
