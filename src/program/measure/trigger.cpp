#include "program/measure/trigger.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "measure/crossings.h"
#include "program/shell/program.h"

namespace {

std::size_t ScreenLength(const Program& program) {
    return static_cast<std::size_t>(std::max(program.ScreenSamples, 0));
}

// Puts `count` history samples from `first` on screen.
void ShowFromHistory(Program& program, std::size_t first, std::size_t count) {
    const std::size_t room = program.ScopeBuffer.ByteSize() / sizeof(std::int16_t);
    count = std::min(count, room);
    if (count > 0) {
        std::memcpy(program.ScopeBuffer.Samples(), program.TriggerHistory.data() + first,
                    count * sizeof(std::int16_t));
    }
    program.SampleCount = static_cast<std::int32_t>(count);
}

void ShowNewestScreen(Program& program) {
    const std::size_t held = program.TriggerHistory.size();
    const std::size_t count = std::min(held, ScreenLength(program));
    ShowFromHistory(program, held - count, count);
}

}  // namespace

void CycleTrigger(Program& program) {
    switch (program.Trigger) {
        case TriggerMode::Free: {
            program.Trigger = TriggerMode::Rising;
            // The history starts with the screen shown now.
            const std::int16_t* shown = program.ScopeBuffer.Samples();
            const auto count = static_cast<std::size_t>(std::max(program.SampleCount, 0));
            program.TriggerHistory.assign(shown, shown + count);
            break;
        }
        case TriggerMode::Rising:
            program.Trigger = TriggerMode::Falling;
            break;
        case TriggerMode::Falling:
            program.Trigger = TriggerMode::Free;
            // Free running goes on from the newest samples, not from the last
            // triggered screen.
            if (program.Mode == OperatingMode::ScopeRunning) ShowNewestScreen(program);
            program.TriggerHistory.clear();
            break;
    }
}

void KeepTriggerHistory(Program& program, const std::int16_t* samples, std::size_t count) {
    if (program.Trigger == TriggerMode::Free || count == 0) return;
    const std::size_t keep = 2 * ScreenLength(program);
    std::vector<std::int16_t>& history = program.TriggerHistory;
    if (count >= keep) {
        history.assign(samples + (count - keep), samples + count);
        return;
    }
    history.insert(history.end(), samples, samples + count);
    if (history.size() > keep) {
        history.erase(history.begin(),
                      history.begin() + static_cast<std::ptrdiff_t>(history.size() - keep));
    }
}

void ForgetTriggerHistory(Program& program) {
    program.TriggerHistory.clear();
}

void ShowTriggeredScreen(Program& program) {
    if (program.Trigger == TriggerMode::Free) return;
    const std::size_t screen = ScreenLength(program);
    const std::size_t held = program.TriggerHistory.size();
    if (screen == 0 || held < screen) {
        ShowNewestScreen(program);
        return;
    }
    // The newest crossing that still has a full screen after it, within the last
    // two screens of data.
    const std::size_t last = held - screen;
    const std::size_t first = held > 2 * screen ? held - 2 * screen : 0;
    const EdgeDirection direction =
        program.Trigger == TriggerMode::Rising ? EdgeDirection::Rising : EdgeDirection::Falling;
    const std::ptrdiff_t start =
        NewestCrossingIn(std::span<const std::int16_t>(program.TriggerHistory),
                         program.TriggerLevel, TriggerHysteresis, direction, first, last);
    if (start < 0) {
        ShowNewestScreen(program);
    } else {
        ShowFromHistory(program, static_cast<std::size_t>(start), screen);
    }
}

void SetTriggerLevelAtRow(Program& program, std::int32_t y) {
    if (program.TraceHeight <= 0) return;
    const double centreY = program.Drawing.ClipRect.Height / 2;
    const double level = (centreY - y) * 65536.0 / program.TraceHeight;
    program.TriggerLevel = std::clamp(level, -32768.0, 32767.0);
}
