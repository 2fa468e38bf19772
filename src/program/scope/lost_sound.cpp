#include "program/scope/lost_sound.h"

#include "program/measure/cursor_layer.h"
#include "program/measure/readout.h"
#include "program/measure/trigger.h"
#include "program/shell/program.h"

void DropLostSound(Program& program, std::uint32_t cursor) {
    program.SampleCount = 0;
    ForgetTriggerHistory(program);
    program.CaptureReadPos = static_cast<std::int32_t>(cursor);
    program.SoundLostTick = program.LastTick;
}

// The optional tells whether a mark is up, because 0 is a valid tick. A loss at 0xFFFFFF00 seen at
// 0x00000300 is 1024 ms old, so the mark ends.
void AgeSoundLostMark(Program& program, std::uint32_t now) {
    // Unsigned difference: right across the tick-count wrap.
    if (program.SoundLostTick && now - *program.SoundLostTick >= SoundLostMarkMilliseconds)
        program.SoundLostTick.reset();
}

void DrawSoundLostMark(Program& program) {
    if ((!program.SoundLostTick && !program.ChannelNoticeTick) ||
        (program.Mode != OperatingMode::ScopeRunning &&
         program.Mode != OperatingMode::ScopeStopped))
        return;
    DrawingState& drawing = program.Drawing;
    const std::int32_t left = (drawing.ClipRect.Width - program.TraceWidth) / 2;
    TextStrip& label = program.SoundLostLabel;
    // Below the lines at (left + 6, 10) in the same font: the measurement readout's
    // (one, or three with channel 2) and the cursors'; the channel's notice goes
    // below this mark's row.
    const std::int32_t markY =
        10 + ReadoutRowHeight * (ReadoutRows(program) + CursorReadoutRows(program));
    if (program.SoundLostTick) {
        label.Set(SoundLostText, BitmapCanvas::DefaultFontHeight, program.BackColor);
        label.CopyTo(*drawing.DrawBitmap, left + 6, markY);
    }
    if (program.ChannelNoticeTick) {
        TextStrip& notice = program.ChannelNoticeLabel;
        notice.Set(program.ChannelNotice, BitmapCanvas::DefaultFontHeight, program.BackColor);
        notice.CopyTo(*drawing.DrawBitmap, left + 6, markY + ReadoutRowHeight);
    }
}
