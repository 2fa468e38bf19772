/*
 * Fills six rows of the tool column with buttons whose captions read the measuring state from
 * Program and whose clicks change it. The sweep, arm, force and cursor buttons call the same
 * handlers the window calls for the keys, so a click and a key take one path. The trigger point
 * and the holdoff open menus instead, and turn the chosen entry into a number of steps for the
 * functions that move them. Captions are functions rather than fixed texts, so they can be asked
 * again after a change.
 */
#include "app/bench_scope_tools.h"

#include <QAction>
#include <QMenu>
#include <cmath>
#include <iterator>

#include "app/tool_column.h"
#include "program/measure/cursors.h"
#include "program/measure/measure_keys.h"
#include "program/measure/trigger.h"
#include "program/shell/program.h"

namespace {

// There is no default case, so a compiler that warns of unhandled enumerators points here when a
// mode is added. Auto leaves the switch, and the last line also answers for a value outside the
// enum.
QString SweepName(SweepMode mode) {
    switch (mode) {
        case SweepMode::Normal:
            return QStringLiteral("normal");
        case SweepMode::Single:
            return QStringLiteral("single");
        case SweepMode::Auto:
            break;
    }
    return QStringLiteral("auto");
}

QString CursorName(CursorMode mode) {
    switch (mode) {
        case CursorMode::Time:
            return QStringLiteral("time");
        case CursorMode::Level:
            return QStringLiteral("level");
        case CursorMode::Both:
            return QStringLiteral("both");
        case CursorMode::Off:
            break;
    }
    return QStringLiteral("off");
}

// "0", "0.1 ms" … "500 ms", "1 s".
QString HoldoffName(double seconds) {
    // Zero and below have no unit. Under one second the value is scaled to milliseconds, so 0.0005
    // reads "0.5 ms" and 0.25 reads "250 ms".
    if (seconds <= 0.0) return QStringLiteral("0");
    if (seconds >= 1.0) return QString::number(seconds, 'g', 3) + QStringLiteral(" s");
    return QString::number(seconds * 1000.0, 'g', 3) + QStringLiteral(" ms");
}

QString PercentName(int percent) {
    return QString::number(percent) + QStringLiteral(" %");
}

}  // namespace

void AddBenchScopeTools(ToolColumn& tools, Program& program) {
    Program* p = &program;
    // Every click goes on as its key does.
    const auto run = [p](auto handler) { return [p, handler] { handler(*p); }; };
    tools.AddButton(
        0, QStringLiteral("SweepButton"),
        QStringLiteral("Sweep (key N): auto runs free without a crossing, normal keeps the last "
                       "triggered screen, single holds the first one after arming"),
        {[p] { return QStringLiteral("Sweep: ") + SweepName(p->Sweep); }, {}},
        run([](Program& q) { MeasureKeyPress(q, 'N'); }));
    tools.AddButton(1, QStringLiteral("ArmButton"),
                    QStringLiteral("Arm (key O): a held Single waits for the next crossing"),
                    {[] { return QStringLiteral("Arm"); }, {}},
                    run([](Program& q) { MeasureKeyPress(q, 'O'); }));
    tools.AddButton(2, QStringLiteral("ForceButton"),
                    QStringLiteral("Force (Ctrl+O): normal and single show the newest screen now"),
                    {[] { return QStringLiteral("Force"); }, {}},
                    run([](Program& q) { MeasureCtrlKeyPress(q, 'O'); }));
    tools.AddMenuButton(
        3, QStringLiteral("TriggerPointButton"),
        QStringLiteral("Trigger point (keys [ and ], or drag the marker at the top): where the "
                       "crossing sits on the screen"),
        {[p] { return QStringLiteral("Point: ") + PercentName(p->TriggerPointPercent); }, {}},
        [p](QMenu& menu) {
            for (int percent = 0; percent <= 100; percent += 10) {
                QAction* action = menu.addAction(PercentName(percent), [p, percent] {
                    // The move is relative, ten points to a step: from 50 to 80 it is 3, from 50
                    // to 20 it is -3. The present point is read at the click, not when the menu is
                    // filled.
                    MoveTriggerPoint(*p, (percent - p->TriggerPointPercent) / 10);
                });
                action->setCheckable(true);
                action->setChecked(percent == p->TriggerPointPercent);
            }
        });
    tools.AddMenuButton(
        4, QStringLiteral("HoldoffButton"),
        QStringLiteral("Holdoff (keys { and }): a crossing closer than this to the last one "
                       "taken is passed over"),
        {[p] { return QStringLiteral("Holdoff: ") + HoldoffName(p->HoldoffSeconds); }, {}},
        [p](QMenu& menu) {
            const auto count = static_cast<std::int32_t>(std::size(HoldoffSteps));
            for (std::int32_t index = 0; index < count; ++index) {
                const double seconds = HoldoffSteps[index];
                // The index is captured, not the seconds, because StepHoldoff counts in steps. For
                // index 3 the first call goes back by the table's whole length, which has to end
                // on step 0 wherever the holdoff stood, and the second goes 3 on.
                QAction* action = menu.addAction(HoldoffName(seconds), [p, index] {
                    // From the first step, as many steps on as the one chosen lies.
                    StepHoldoff(*p, -static_cast<std::int32_t>(std::size(HoldoffSteps)));
                    StepHoldoff(*p, index);
                });
                action->setCheckable(true);
                // The tolerance grows with the step: 0.1 s allows a difference of 1e-7 s. For the
                // step 0 it is 0, and the <= still checks that entry when the holdoff is exactly
                // 0.
                action->setChecked(std::abs(seconds - p->HoldoffSeconds) <= seconds * 1e-6);
            }
        });
    tools.AddButton(5, QStringLiteral("CursorsButton"),
                    QStringLiteral("Cursors (key C): off, two time cursors, two level cursors, "
                                   "both; drag a cursor with the left mouse button"),
                    {[p] { return QStringLiteral("Cursors: ") + CursorName(p->Cursors); }, {}},
                    run([](Program& q) { MeasureKeyPress(q, 'C'); }));
}
