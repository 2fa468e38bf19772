#include "program/measure/trigger.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <span>

#include "measure/crossings.h"
#include "program/scope/channel_positions.h"
#include "program/scope/input_calibration.h"
#include "program/scope/two_channels.h"
#include "program/shell/program.h"

namespace {

std::size_t ScreenLength(const Program& program) {
    return static_cast<std::size_t>(std::max(program.ScreenSamples, 0));
}

// Channel 2's history is in step with channel 1's.
bool HistoryHasChannel2(const Program& program) {
    return program.Channel2Active &&
           program.TriggerHistory2.size() == program.TriggerHistory.size();
}

// The history whose crossings the trigger takes.
const std::vector<std::int16_t>& CrossingHistory(const Program& program) {
    return TriggerOnChannel2(program) ? program.TriggerHistory2 : program.TriggerHistory;
}

// Copies `count` samples of `source` into the first of `target` (no more than it holds).
void CopyScreen(const SampleMemory& target, const std::int16_t* source, std::size_t count) {
    count = std::min(count, target.ByteSize() / sizeof(std::int16_t));
    if (count > 0) std::memcpy(target.Samples(), source, count * sizeof(std::int16_t));
}

// Puts `count` history samples from `first` on screen, of both channels alike.
void ShowFromHistory(Program& program, std::size_t first, std::size_t count) {
    const std::size_t room = program.ScopeBuffer.ByteSize() / sizeof(std::int16_t);
    count = std::min(count, room);
    if (count > 0) {
        std::memcpy(program.ScopeBuffer.Samples(), program.TriggerHistory.data() + first,
                    count * sizeof(std::int16_t));
        if (HistoryHasChannel2(program))
            CopyScreen(program.ScopeBuffer2, program.TriggerHistory2.data() + first, count);
    }
    program.SampleCount = static_cast<std::int32_t>(count);
}

void ShowNewestScreen(Program& program) {
    const std::size_t held = program.TriggerHistory.size();
    const std::size_t count = std::min(held, ScreenLength(program));
    ShowFromHistory(program, held - count, count);
}

// The samples shown before the crossing.
std::size_t PreTrigger(const Program& program) {
    return ScreenLength(program) * static_cast<std::size_t>(program.TriggerPointPercent) / 100;
}

EdgeDirection Direction(const Program& program) {
    return program.Trigger == TriggerMode::Falling ? EdgeDirection::Falling : EdgeDirection::Rising;
}

// Keeps the screen shown now, to be shown again while no new crossing comes.
void KeepShownScreen(Program& program) {
    const std::int16_t* shown = program.ScopeBuffer.Samples();
    const auto count = static_cast<std::size_t>(std::max(program.SampleCount, 0));
    program.HeldScreen.assign(shown, shown + count);
    program.HeldScreen2.clear();
    if (program.Channel2Active && program.ScopeBuffer2.ByteSize() >= count * sizeof(std::int16_t)) {
        const std::int16_t* shown2 = program.ScopeBuffer2.Samples();
        program.HeldScreen2.assign(shown2, shown2 + count);
    }
}

void ShowHeldScreen(Program& program) {
    const std::size_t room = program.ScopeBuffer.ByteSize() / sizeof(std::int16_t);
    const std::size_t count = std::min(program.HeldScreen.size(), room);
    if (count > 0) {
        std::memcpy(program.ScopeBuffer.Samples(), program.HeldScreen.data(),
                    count * sizeof(std::int16_t));
        if (program.Channel2Active && program.HeldScreen2.size() == program.HeldScreen.size())
            CopyScreen(program.ScopeBuffer2, program.HeldScreen2.data(), count);
    }
    program.SampleCount = static_cast<std::int32_t>(count);
}

// The holdoff in whole samples, rounded up: a crossing closer than the holdoff is
// never taken (the small margin keeps 10 ms at 48 kHz at 480 samples).
std::uint64_t HoldoffSamples(const Program& program) {
    return static_cast<std::uint64_t>(
        std::max(std::ceil(program.HoldoffSeconds * program.SampleRate - 1e-6), 0.0));
}

// Where the screen of the oldest crossing at or after `from` starts, when the
// history holds all of that screen, or -1:
// the first crossing after arming is the one a Single takes, so a later one never
// stands in for it while it still waits for its screen.
std::ptrdiff_t FirstCrossingFrom(const Program& program, std::size_t from) {
    const std::vector<std::int16_t>& history = CrossingHistory(program);
    const std::size_t screen = ScreenLength(program);
    if (screen == 0 || history.size() < screen) return -1;
    const std::size_t pre = PreTrigger(program);
    const std::size_t last = history.size() - (screen - pre);
    CrossingArm arm(program.TriggerLevel, TriggerHysteresis, Direction(program));
    for (std::size_t i = 0; i < history.size(); ++i) {
        // A crossing without its samples before it (the capture had just begun)
        // cannot be placed at the trigger point.
        if (!arm.Step(history[i]) || i < from || i < pre) continue;
        return i <= last ? static_cast<std::ptrdiff_t>(i - pre) : -1;
    }
    return -1;
}

// With a holdoff the crossings are taken one after another, each at least the
// holdoff after the one before, up to `last`; returns the newest taken one when
// it lies in [first, last] (also when taken by an earlier frame), or -1. The chain
// goes on from frame to frame, so a signal with several crossings per period is
// taken at the same one of them every period.
std::ptrdiff_t HeldOffCrossing(Program& program, std::size_t first, std::size_t last) {
    const std::vector<std::int16_t>& history = CrossingHistory(program);
    const std::uint64_t start =
        program.HistoryEnd >= history.size() ? program.HistoryEnd - history.size() : 0;
    const std::uint64_t holdoff = HoldoffSamples(program);
    CrossingArm arm(program.TriggerLevel, TriggerHysteresis, Direction(program));
    for (std::size_t i = 0; i < history.size() && i <= last; ++i) {
        if (!arm.Step(history[i])) continue;
        const std::uint64_t at = start + i;
        if (program.CrossingTaken &&
            (at <= program.LastCrossing || at - program.LastCrossing < holdoff)) {
            continue;
        }
        program.CrossingTaken = true;
        program.LastCrossing = at;
    }
    if (!program.CrossingTaken || program.LastCrossing < start + first ||
        program.LastCrossing > start + last) {
        return -1;
    }
    return static_cast<std::ptrdiff_t>(program.LastCrossing - start);
}

// An armed Single takes the first crossing after arming into HeldScreen.
void CatchSingleScreen(Program& program) {
    if (program.Sweep != SweepMode::Single || program.SweepHeld) return;
    const std::size_t held = program.TriggerHistory.size();
    const std::uint64_t historyStart = program.HistoryEnd >= held ? program.HistoryEnd - held : 0;
    // The first crossing after arming that is also the holdoff after the last one taken.
    std::uint64_t earliest = program.ArmedAt;
    if (program.CrossingTaken && program.HoldoffSeconds > 0.0) {
        earliest = std::max(earliest, program.LastCrossing + HoldoffSamples(program));
    }
    const std::size_t from =
        earliest > historyStart ? static_cast<std::size_t>(earliest - historyStart) : 0;
    const std::ptrdiff_t start = FirstCrossingFrom(program, from);
    if (start < 0) return;
    program.CrossingTaken = true;
    program.LastCrossing = historyStart + static_cast<std::uint64_t>(start) + PreTrigger(program);
    const auto first = program.TriggerHistory.begin() + start;
    const auto length = static_cast<std::ptrdiff_t>(ScreenLength(program));
    program.HeldScreen.assign(first, first + length);
    program.HeldScreen2.clear();
    if (HistoryHasChannel2(program)) {
        const auto first2 = program.TriggerHistory2.begin() + start;
        program.HeldScreen2.assign(first2, first2 + length);
    }
    program.SweepHeld = true;
}

}  // namespace

void CycleTrigger(Program& program) {
    // The time labels count from the crossing only while the trigger is on.
    if (program.TriggerPointPercent != 0) program.GridDirty = true;
    switch (program.Trigger) {
        case TriggerMode::Free: {
            program.Trigger = TriggerMode::Rising;
            // The history starts with the screen shown now.
            const std::int16_t* shown = program.ScopeBuffer.Samples();
            const auto count = static_cast<std::size_t>(std::max(program.SampleCount, 0));
            program.TriggerHistory.assign(shown, shown + count);
            program.TriggerHistory2.clear();
            if (program.Channel2Active &&
                program.ScopeBuffer2.ByteSize() >= count * sizeof(std::int16_t)) {
                const std::int16_t* shown2 = program.ScopeBuffer2.Samples();
                program.TriggerHistory2.assign(shown2, shown2 + count);
            }
            program.HistoryEnd += count;
            break;
        }
        case TriggerMode::Rising:
            program.Trigger = TriggerMode::Falling;
            break;
        case TriggerMode::Falling:
            program.Trigger = TriggerMode::Free;
            // Normal and Single need an edge.
            program.Sweep = SweepMode::Auto;
            program.SweepHeld = false;
            // Free running goes on from the newest samples, not from the last
            // triggered screen.
            if (program.Mode == OperatingMode::ScopeRunning) ShowNewestScreen(program);
            ForgetTriggerHistory(program);
            break;
    }
}

void CycleSweep(Program& program) {
    program.SweepNamed = true;
    switch (program.Sweep) {
        case SweepMode::Auto:
            program.Sweep = SweepMode::Normal;
            break;
        case SweepMode::Normal:
            program.Sweep = SweepMode::Single;
            break;
        case SweepMode::Single:
            program.Sweep = SweepMode::Auto;
            program.SweepHeld = false;
            return;
    }
    if (program.Trigger == TriggerMode::Free) CycleTrigger(program);
    KeepShownScreen(program);
    program.SweepHeld = false;
    program.SweepWaiting = false;
    program.ArmedAt = program.HistoryEnd;
}

void ArmSingle(Program& program) {
    if (program.Sweep != SweepMode::Single) return;
    program.SweepHeld = false;
    program.ArmedAt = program.HistoryEnd;
}

void ForceTrigger(Program& program) {
    if (program.Sweep == SweepMode::Auto || program.Mode != OperatingMode::ScopeRunning) return;
    ShowNewestScreen(program);
    KeepShownScreen(program);
    program.SweepWaiting = false;
    if (program.Sweep == SweepMode::Single) program.SweepHeld = true;
}

void KeepTriggerHistory(Program& program, const std::int16_t* samples, std::size_t count) {
    KeepTriggerHistory(program, samples, nullptr, count);
}

void KeepTriggerHistory(Program& program, const std::int16_t* samples, const std::int16_t* samples2,
                        std::size_t count) {
    if (program.Trigger == TriggerMode::Free || count == 0) return;
    const std::size_t keep = 2 * ScreenLength(program);
    std::vector<std::int16_t>& history = program.TriggerHistory;
    std::vector<std::int16_t>& history2 = program.TriggerHistory2;
    // Channel 2's history goes on only beside channel 1's, sample for sample.
    const bool second = samples2 != nullptr && history2.size() == history.size();
    if (!second) history2.clear();
    program.HistoryEnd += count;
    const bool armed = program.Sweep == SweepMode::Single && !program.SweepHeld;
    if (count >= keep && !armed) {
        history.assign(samples + (count - keep), samples + count);
        if (second) history2.assign(samples2 + (count - keep), samples2 + count);
        return;
    }
    history.insert(history.end(), samples, samples + count);
    if (second) history2.insert(history2.end(), samples2, samples2 + count);
    // Before the oldest samples go, so that a block longer than the history
    // cannot carry the first crossing away.
    CatchSingleScreen(program);
    if (history.size() > keep) {
        const auto drop = static_cast<std::ptrdiff_t>(history.size() - keep);
        history.erase(history.begin(), history.begin() + drop);
        if (second) history2.erase(history2.begin(), history2.begin() + drop);
    }
}

void ForgetTriggerHistory(Program& program) {
    program.TriggerHistory.clear();
    program.TriggerHistory2.clear();
}

void ShowTriggeredScreen(Program& program) {
    if (program.Trigger == TriggerMode::Free) return;
    if (program.Sweep == SweepMode::Single) {
        CatchSingleScreen(program);
        ShowHeldScreen(program);
        return;
    }
    const bool normal = program.Sweep == SweepMode::Normal;
    const std::size_t screen = ScreenLength(program);
    const std::size_t held = program.TriggerHistory.size();
    if (screen == 0 || held < screen) {
        program.SweepWaiting = normal;
        if (normal) {
            ShowHeldScreen(program);
        } else {
            ShowNewestScreen(program);
        }
        return;
    }
    // The newest crossing that still has the rest of the screen after it and the
    // samples before the trigger point before it, within the last two screens.
    const std::size_t pre = PreTrigger(program);
    const std::size_t last = held - (screen - pre);
    const std::size_t first = std::max(held > 2 * screen ? held - 2 * screen : 0, pre);
    const std::ptrdiff_t start =
        program.HoldoffSeconds > 0.0
            ? HeldOffCrossing(program, first, last)
            : NewestCrossingIn(std::span<const std::int16_t>(CrossingHistory(program)),
                               program.TriggerLevel, TriggerHysteresis, Direction(program), first,
                               last);
    program.SweepWaiting = normal && start < 0;
    if (start >= 0) {
        ShowFromHistory(program, static_cast<std::size_t>(start) - pre, screen);
        if (normal) KeepShownScreen(program);
    } else if (normal) {
        ShowHeldScreen(program);
    } else {
        ShowNewestScreen(program);
    }
}

void MoveTriggerPoint(Program& program, std::int32_t steps) {
    const std::int32_t percent = std::clamp(program.TriggerPointPercent + 10 * steps, 0, 100);
    if (percent == program.TriggerPointPercent) return;
    program.TriggerPointPercent = percent;
    program.GridDirty = true;  // the time labels count from the crossing
}

void StepHoldoff(Program& program, std::int32_t steps) {
    const auto begin = std::begin(HoldoffSteps);
    const auto end = std::end(HoldoffSteps);
    // The nearest step at or above the holdoff now, then `steps` on.
    const std::ptrdiff_t now = std::lower_bound(begin, end, program.HoldoffSeconds * 0.999) - begin;
    const std::ptrdiff_t next = std::clamp<std::ptrdiff_t>(now + steps, 0, (end - begin) - 1);
    program.HoldoffSeconds = HoldoffSteps[next];
}

double TriggerTimeOffset(const Program& program) {
    if (program.Trigger == TriggerMode::Free || program.TriggerPointPercent == 0 ||
        program.SampleRate <= 0) {
        return 0.0;
    }
    return -static_cast<double>(PreTrigger(program)) / program.SampleRate;
}

void SetTriggerLevelAtRow(Program& program, std::int32_t y) {
    if (program.TraceHeight <= 0) return;
    // The level is in the trigger channel's own units: its row moves with the channel.
    const double centreY = program.Drawing.ClipRect.Height / 2 -
                           ChannelRowOffset(program, program.TriggerChannel);
    const double level = (centreY - y) * 65536.0 / program.TraceHeight / TraceGain(program);
    program.TriggerLevel = std::clamp(level, -32768.0, 32767.0);
}
