/*
 * Carries the program's settings between the Program object and its settings store, as one text
 * per key. LoadSettings applies the stored texts at the start, RememberKeptSettings then takes a
 * snapshot of every setting's text, and StoreChangedSettings writes those that differ from the
 * snapshot. That order matters: whatever the program holds when the snapshot is taken counts as
 * unchanged and is not written. All three walk the same joined table, so a new row is loaded,
 * remembered and stored without further code.
 */
#include "program/shell/kept_settings.h"

#include <cmath>
#include <filesystem>
#include <iostream>
#include <utility>
#include <vector>

#include "program/scope/channel_positions.h"
#include "program/shell/kept_analyser_settings.h"
#include "program/shell/program.h"
#include "program/shell/setting_texts.h"

namespace {

// The limits come from the bar itself, so its range must be set before settings are loaded. A
// value outside is refused, not moved to the nearest end: for TrackBar1, 100 is taken and 101 is
// not.
bool ApplyTrackBar(TrackBar& bar, const std::string& text) {
    std::int64_t value = 0;
    if (!ParseInteger(text, value) || value < bar.Min() || value > bar.Max()) return false;
    bar.SetPositionSilently(static_cast<int>(value));
    return true;
}

// The item's text is kept instead of its index, so reordering the items does not change what a
// stored value means. The bounds check covers a group with nothing selected.
std::string ItemText(const RadioGroup& group) {
    const int index = group.ItemIndex();
    if (index < 0 || index >= static_cast<int>(group.Items.size())) return "";
    return group.Items[static_cast<std::size_t>(index)];
}

// Selects the item without its click: the window's first resize applies it.
bool ApplyItem(RadioGroup& group, const std::string& text) {
    // The whole text must be equal, so "1v" does not pick "0.1v".
    for (std::size_t i = 0; i < group.Items.size(); ++i) {
        if (group.Items[i] != text) continue;
        auto click = std::exchange(group.OnClick, nullptr);
        group.SetItemIndex(static_cast<int>(i));
        group.OnClick = std::move(click);
        return true;
    }
    return false;
}

// Like the other text functions below, this one serves both directions: Read writes the word and
// Apply looks for the value that gives it. The return after the switch answers for Off.
const char* XyFadeText(XyPersistence fade) {
    switch (fade) {
        case XyPersistence::Short:
            return "short";
        case XyPersistence::Long:
            return "long";
        case XyPersistence::Off:
            break;
    }
    return "off";
}

// Both ends of the limit are allowed, and a refused text leaves the position as it was.
bool ApplyChannelPosition(double& position, const std::string& text) {
    double value = 0.0;
    if (!ParseNumber(text, value) || std::abs(value) > ChannelPositionLimit) return false;
    position = value;
    return true;
}

// A stored folder may have been removed since the last run. The overload with an error code
// returns false in that case, and also when the folder cannot be examined, instead of throwing.
bool ApplyFolder(std::string& folder, const std::string& text) {
    std::error_code error;
    if (!std::filesystem::is_directory(text, error)) return false;
    folder = text;
    return true;
}

const char* TriggerText(TriggerMode mode) {
    switch (mode) {
        case TriggerMode::Rising:
            return "rising";
        case TriggerMode::Falling:
            return "falling";
        case TriggerMode::Free:
            break;
    }
    return "free";
}

const char* SweepText(SweepMode mode) {
    switch (mode) {
        case SweepMode::Normal:
            return "normal";
        case SweepMode::Single:
            return "single";
        case SweepMode::Auto:
            break;
    }
    return "auto";
}

const char* CursorText(CursorMode mode) {
    switch (mode) {
        case CursorMode::Time:
            return "time";
        case CursorMode::Level:
            return "level";
        case CursorMode::Both:
            return "both";
        case CursorMode::Off:
            break;
    }
    return "off";
}

// The first two words look like numbers but are compared as text, so "01" is not channel 1.
const char* ChannelText(ChannelChoice choice) {
    switch (choice) {
        case ChannelChoice::Second:
            return "2";
        case ChannelChoice::Mix:
            return "mix";
        case ChannelChoice::First:
            break;
    }
    return "1";
}

// Rows are applied from top to bottom, and the trigger row has to stay above the sweep row. The
// sweep row may turn a Free trigger into Rising; in the opposite order a stored "free" would undo
// that and leave a Normal or Single sweep without an edge.
const std::vector<KeptSetting> Table = {
    {"scope/sampleRate",
     [](const Program& p) { return std::to_string(p.SampleRate); },
     [](Program& p, const std::string& text) {
         std::int64_t rate = 0;
         TimeBaseValues table;
         FillSampleRateTable(table);
         // IndexOfSampleRate gives 0 for a rate that is not in the table, so such a rate is
         // refused and the current one stays.
         if (!ParseInteger(text, rate) || rate > 1'000'000 ||
             IndexOfSampleRate(table, static_cast<std::int32_t>(rate)) == 0) {
             return false;
         }
         p.SampleRate = static_cast<std::int32_t>(rate);
         return true;
     }},
    {"scope/samplesPerPixel",
     [](const Program& p) { return std::to_string(p.Form.TrackBar2.Position()); },
     [](Program& p, const std::string& text) { return ApplyTrackBar(p.Form.TrackBar2, text); }},
    {"scope/framesPerSecond",
     [](const Program& p) { return std::to_string(p.Form.TrackBar1.Position()); },
     [](Program& p, const std::string& text) { return ApplyTrackBar(p.Form.TrackBar1, text); }},
    {"scope/yScope", [](const Program& p) { return ItemText(p.Form.RadioGroup1); },
     [](Program& p, const std::string& text) { return ApplyItem(p.Form.RadioGroup1, text); }},
    {"scope/fScale", [](const Program& p) { return ItemText(p.Form.RadioGroup2); },
     [](Program& p, const std::string& text) { return ApplyItem(p.Form.RadioGroup2, text); }},
    {"measure/trigger", [](const Program& p) { return std::string(TriggerText(p.Trigger)); },
     [](Program& p, const std::string& text) {
         for (const TriggerMode mode : {TriggerMode::Free, TriggerMode::Rising,
                                        TriggerMode::Falling}) {
             if (text != TriggerText(mode)) continue;
             p.Trigger = mode;
             return true;
         }
         return false;
     }},
    {"measure/sweep", [](const Program& p) { return std::string(SweepText(p.Sweep)); },
     [](Program& p, const std::string& text) {
         for (const SweepMode mode : {SweepMode::Auto, SweepMode::Normal, SweepMode::Single}) {
             if (text != SweepText(mode)) continue;
             p.Sweep = mode;
             p.SweepNamed = mode != SweepMode::Auto;
             // Normal and Single need an edge; a Single comes back armed.
             if (mode != SweepMode::Auto && p.Trigger == TriggerMode::Free) {
                 // Only Free is replaced; a Falling trigger applied by the row above is kept.
                 p.Trigger = TriggerMode::Rising;
             }
             return true;
         }
         return false;
     }},
    {"measure/triggerPoint",
     [](const Program& p) { return std::to_string(p.TriggerPointPercent); },
     [](Program& p, const std::string& text) {
         std::int64_t percent = 0;
         // Only whole steps of ten are accepted, the same steps the [ and ] keys make: 30 is
         // taken, 35 is refused.
         if (!ParseInteger(text, percent) || percent < 0 || percent > 100 || percent % 10 != 0) {
             return false;
         }
         p.TriggerPointPercent = static_cast<std::int32_t>(percent);
         return true;
     }},
    {"measure/holdoff", [](const Program& p) { return NumberText(p.HoldoffSeconds); },
     [](Program& p, const std::string& text) {
         double seconds = 0.0;
         if (!ParseNumber(text, seconds)) return false;
         for (const double step : HoldoffSteps) {
             // The text may not give back exactly the same double, so a relative difference of one
             // millionth is allowed: for a step of 0.001 that is 0.000000001. For a step of 0 the
             // tolerance is 0 too, and only 0 itself matches.
             if (std::abs(seconds - step) > step * 1e-6) continue;
             // Takes the table's own value and not the parsed one, so the holdoff is exactly one
             // of the steps.
             p.HoldoffSeconds = step;
             return true;
         }
         return false;
     }},
    {"measure/triggerLevel", [](const Program& p) { return NumberText(p.TriggerLevel); },
     [](Program& p, const std::string& text) {
         double level = 0.0;
         // The limits are those of a signed 16-bit sample, both ends included.
         if (!ParseNumber(text, level) || level < -32768.0 || level > 32767.0) return false;
         p.TriggerLevel = level;
         return true;
     }},
    {"measure/readout",
     [](const Program& p) { return BoolText(p.ReadoutShown); },
     [](Program& p, const std::string& text) { return ParseBool(text, p.ReadoutShown); }},
    {"measure/cursors", [](const Program& p) { return std::string(CursorText(p.Cursors)); },
     [](Program& p, const std::string& text) {
         for (const CursorMode mode :
              {CursorMode::Off, CursorMode::Time, CursorMode::Level, CursorMode::Both}) {
             if (text != CursorText(mode)) continue;
             p.Cursors = mode;
             return true;
         }
         return false;
     }},
    {"channels/xy", [](const Program& p) { return BoolText(p.XyShown); },
     [](Program& p, const std::string& text) { return ParseBool(text, p.XyShown); }},
    {"channels/xy_fade", [](const Program& p) { return std::string(XyFadeText(p.XyFade)); },
     [](Program& p, const std::string& text) {
         for (const XyPersistence fade :
              {XyPersistence::Off, XyPersistence::Short, XyPersistence::Long}) {
             if (text != XyFadeText(fade)) continue;
             p.XyFade = fade;
             return true;
         }
         return false;
     }},
    {"channels/position1", [](const Program& p) { return NumberText(p.Channel1Position); },
     [](Program& p, const std::string& text) {
         return ApplyChannelPosition(p.Channel1Position, text);
     }},
    {"channels/position2", [](const Program& p) { return NumberText(p.Channel2Position); },
     [](Program& p, const std::string& text) {
         return ApplyChannelPosition(p.Channel2Position, text);
     }},
    {"channels/channel2",
     [](const Program& p) { return BoolText(p.Channel2Wanted); },
     [](Program& p, const std::string& text) { return ParseBool(text, p.Channel2Wanted); }},
    {"channels/trigger_channel", [](const Program& p) { return std::to_string(p.TriggerChannel); },
     [](Program& p, const std::string& text) {
         // Checked before the assignment, because the line below would turn any text other than
         // "2" into channel 1.
         if (text != "1" && text != "2") return false;
         p.TriggerChannel = text == "2" ? 2 : 1;
         return true;
     }},
    {"window/stayOnTop",
     [](const Program& p) { return std::string(p.StayOnTop == 1 ? "true" : "false"); },
     [](Program& p, const std::string& text) {
         // StayOnTop is a number of which only 1 is stored as "true". Applying sets just this
         // field; the window's style is not touched here.
         if (text != "true" && text != "false") return false;
         p.StayOnTop = text == "true" ? 1 : 0;
         return true;
     }},
    {"files/openFolder", [](const Program& p) { return p.LastOpenFolder; },
     [](Program& p, const std::string& text) { return ApplyFolder(p.LastOpenFolder, text); }},
    {"files/saveFolder", [](const Program& p) { return p.LastSaveFolder; },
     [](Program& p, const std::string& text) { return ApplyFolder(p.LastSaveFolder, text); }},
    {"files/channel", [](const Program& p) { return std::string(ChannelText(p.FileChannel)); },
     [](Program& p, const std::string& text) {
         for (const ChannelChoice choice :
              {ChannelChoice::First, ChannelChoice::Second, ChannelChoice::Mix}) {
             if (text != ChannelText(choice)) continue;
             p.FileChannel = choice;
             return true;
         }
         return false;
     }},
    {"devices/input", [](const Program& p) { return p.Audio.ChosenCaptureName; },
     [](Program& p, const std::string& text) {
         // Any text is accepted, as this row does not look at which devices are present. The same
         // holds for the other device rows.
         p.Audio.ChosenCaptureName = text;
         return true;
     }},
    {"devices/inputDescription", [](const Program& p) { return p.Audio.ChosenCaptureDescription; },
     [](Program& p, const std::string& text) {
         p.Audio.ChosenCaptureDescription = text;
         return true;
     }},
    {"devices/output", [](const Program& p) { return p.Audio.ChosenOutputName; },
     [](Program& p, const std::string& text) {
         p.Audio.ChosenOutputName = text;
         return true;
     }},
    {"devices/outputDescription", [](const Program& p) { return p.Audio.ChosenOutputDescription; },
     [](Program& p, const std::string& text) {
         p.Audio.ChosenOutputDescription = text;
         return true;
     }},
};

// The table above and the analyser views' own.
const std::vector<KeptSetting>& AllKept() {
    // Joined once, on the first call, and kept for the rest of the run. Keys must differ across
    // the two tables, because the snapshot holds one text per key and two rows sharing a key would
    // be compared with the same text.
    static const std::vector<KeptSetting> all = [] {
        std::vector<KeptSetting> joined = Table;
        const std::vector<KeptSetting>& analyser = AnalyserKeptSettings();
        joined.insert(joined.end(), analyser.begin(), analyser.end());
        return joined;
    }();
    return all;
}

}  // namespace

// The controls need their ranges and items first, so LoadFormDescription has to run before this;
// run afterwards, it would put the design positions back over the loaded ones.
void LoadSettings(Program& program) {
    for (const KeptSetting& setting : AllKept()) {
        const std::optional<std::string> text = program.Settings->GetString(setting.Key);
        // A key that is not stored is passed over silently, and the test for it must come first
        // because an empty optional may not be read. A text that cannot be applied is reported,
        // and the loop goes on with the next setting.
        if (!text || setting.Apply(program, *text)) continue;
        std::cerr << "oscilloscope: the setting " << setting.Key << " = \"" << *text
                  << "\" cannot be used; keeping the default\n"
                  << std::flush;
    }
}

// Values changed after loading but before this call, such as those from the command line, become
// part of the snapshot and so are not stored unless they change again.
void RememberKeptSettings(Program& program) {
    program.KeptTexts.clear();
    for (const KeptSetting& setting : AllKept()) {
        program.KeptTexts[setting.Key] = setting.Read(program);
    }
}

void StoreChangedSettings(Program& program) {
    // Nothing is written before the start has taken its values (the start's own
    // changes of the controls are not the user's).
    if (program.KeptTexts.empty()) return;
    for (const KeptSetting& setting : AllKept()) {
        std::string now = setting.Read(program);
        // A reference, so the assignment at the end of the loop updates the snapshot itself.
        std::string& kept = program.KeptTexts[setting.Key];
        // Only the text at the moment of the call counts: a track bar moved from 5 to 6 is stored
        // as "6", but one moved to 6 and back to 5 between two calls is not written.
        if (now == kept) continue;
        program.Settings->SetString(setting.Key, now);
        // Must follow the write, since the move empties the text. With the snapshot brought up to
        // date, the next call does not write the same value again.
        kept = std::move(now);
    }
}
