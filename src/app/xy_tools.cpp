/*
 * Adds two buttons whose captions are read from the program at each refresh and whose clicks
 * change its state. The program is held by reference and must outlive the column.
 */
#include "app/xy_tools.h"

#include "app/tool_column.h"
#include "program/scope/channel_view_keys.h"
#include "program/shell/program.h"

namespace {

constexpr int XyRow = 8;
constexpr int FadeRow = 9;

}  // namespace

void AddXyTools(ToolColumn& tools, Program& program) {
    tools.AddButton(
        XyRow, QStringLiteral("XyButton"),
        QStringLiteral("Scope view: time display or XY, channel 1 across and "
                       "channel 2 up (key X)"),
        ToolColumn::Entry{[&program] { return QString::fromStdString(XyCaption(program)); }, {}},
        [&program] { ToggleXy(program); });
    tools.AddButton(FadeRow, QStringLiteral("XyFadeButton"),
                    QStringLiteral("XY persistence: off, short or long (key P)"),
                    ToolColumn::Entry{
                        [&program] { return QString::fromStdString(XyFadeCaption(program)); }, {}},
                    [&program] { CycleXyFade(program); });
}
