/*
 * Adds two buttons whose captions are read from the program's channel state and whose clicks go
 * through the measuring keys' handlers, as the keyboard's do. The lambdas keep a reference to
 * program, which must outlive the column.
 */
#include "app/channel_tools.h"

#include "app/tool_column.h"
#include "program/measure/measure_keys.h"
#include "program/scope/two_channels.h"
#include "program/shell/program.h"

namespace {

constexpr int Channel2Row = 7;
constexpr int TriggerSourceRow = 10;

}  // namespace

void AddChannelTools(ToolColumn& tools, Program& program) {
    tools.AddButton(Channel2Row, QStringLiteral("Channel2Btn"),
                    QStringLiteral("Show or hide channel 2, the input's right channel (2)"),
                    // Wanted on an input without it: the button does not claim it shows.
                    ToolColumn::Entry{[&program] {
                                          // Asked before Channel2Wanted, as both can be true at
                                          // once: wanted but unavailable reads "CH2 n/a", wanted
                                          // and available reads "CH2 on".
                                          if (Channel2Unavailable(program))
                                              return QStringLiteral("CH2 n/a");
                                          return program.Channel2Wanted ? QStringLiteral("CH2 on")
                                                                        : QStringLiteral("CH2 off");
                                      },
                                      {}},
                    [&program] { MeasureKeyPress(program, '2'); });
    tools.AddButton(TriggerSourceRow, QStringLiteral("TriggerSourceBtn"),
                    QStringLiteral("Take the trigger from channel 1 or channel 2 (Ctrl+T)"),
                    ToolColumn::Entry{[&program] {
                                          // A source other than 2 reads as channel 1, so the
                                          // caption has no third text for an unexpected value.
                                          return program.TriggerChannel == 2
                                                     ? QStringLiteral("Trig CH2")
                                                     : QStringLiteral("Trig CH1");
                                      },
                                      {}},
                    [&program] { MeasureCtrlKeyPress(program, 'T'); });
}
