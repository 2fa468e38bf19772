/*
 * Puts one button in the tool column that starts the calibration through its key's handler; the
 * click keeps a reference to program, which must outlive the column.
 */
#include "app/calibration_tools.h"

#include "app/tool_column.h"
#include "program/scope/calibration_run.h"
#include "program/shell/program.h"

namespace {

constexpr int CalibrateRow = 6;

}  // namespace

void AddCalibrationTools(ToolColumn& tools, Program& program) {
    tools.AddButton(CalibrateRow, QStringLiteral("CalibrateBtn"),
                    QStringLiteral("Calibrate the input in volts against a meter (K)"),
                    ToolColumn::Entry{[] { return QStringLiteral("Calibrate..."); }, {}},
                    [&program] { CalibrateKeyPress(program); });
}
