// The edge trigger of the live scope. While it is on, every captured sample also
// goes into a history of the last two screens, and each frame shows the newest
// full screen of it whose first sample crosses the level in the chosen direction;
// without such a crossing the frame shows the newest screen (free running).
// ScopeBuffer always holds the screen shown, so a stop, the Fourier views and the
// recording see what is on screen.
#pragma once

#include <cstddef>
#include <cstdint>

struct Program;

// About 1 % of full scale: the signal must move this far beyond the level on the
// other side before the next crossing counts.
constexpr double TriggerHysteresis = 655.0;

// Free → Rising → Falling → Free.
void CycleTrigger(Program& program);
// Auto → Normal → Single → Auto; Normal and Single turn a Free trigger to Rising.
void CycleSweep(Program& program);
// Single: forgets the held screen's claim and waits for the next crossing.
void ArmSingle(Program& program);
// Normal and Single: shows the newest screen at once, as if it were triggered.
void ForceTrigger(Program& program);
// Adds newly captured samples to the history while the trigger is on.
void KeepTriggerHistory(Program& program, const std::int16_t* samples, std::size_t count);
// The same with channel 2's samples beside them (null: channel 1 alone), kept in
// step in TriggerHistory2 while channel 2 is captured.
void KeepTriggerHistory(Program& program, const std::int16_t* samples,
                        const std::int16_t* samples2, std::size_t count);
// Forgets the samples kept (of both channels): the next screens are picked from samples added later.
void ForgetTriggerHistory(Program& program);
// Fills ScopeBuffer with the screen to show from the history (trigger on only).
void ShowTriggeredScreen(Program& program);
// Moves the trigger point by `steps` of 10 % of the screen, within 0 to 100 %.
void MoveTriggerPoint(Program& program, std::int32_t steps);
// Moves the holdoff `steps` along HoldoffSteps.
void StepHoldoff(Program& program, std::int32_t steps);
// The time of the screen's left edge from the crossing: negative while the trigger
// is on with its point right of the edge, 0 otherwise.
double TriggerTimeOffset(const Program& program);
// Sets the level to the sample value drawn at row y of the paint box.
void SetTriggerLevelAtRow(Program& program, std::int32_t y);
