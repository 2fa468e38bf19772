// Sound that the live scope's reader lost. When the capture ring reports that it
// lapped the reader (the reader fell further behind than the ring and its backlog
// hold), the samples held are dropped, the next screen starts afresh from new
// sound, and the screen says for about a second that sound was lost: a trace never
// joins two moments as if they were one.
#pragma once

#include <cstdint>
#include <optional>

#include "program/measure/text_strip.h"

struct Program;

struct LostSoundValues {
    // The timer's tick at which sound was last lost; empty once the mark has gone.
    std::optional<std::uint32_t> SoundLostTick;
    TextStrip SoundLostLabel;
    // The channel's notice (two_channels.h), drawn in the same way a row below.
    TextStrip ChannelNoticeLabel;
};

// How long the mark stays on screen after a loss.
constexpr std::uint32_t SoundLostMarkMilliseconds = 1000;
constexpr const char* SoundLostText = "sound lost";

// The reader was lapped: drops the samples held and the trigger's history, reads on
// from `cursor` (the capture cursor the ring gave) and marks the screen from the
// current tick (LastTick) on.
void DropLostSound(Program& program, std::uint32_t cursor);
// Ends the mark once SoundLostMarkMilliseconds have passed since the loss.
void AgeSoundLostMark(Program& program, std::uint32_t now);
// Draws the mark into DrawBitmap while it lasts and the scope's screen is shown,
// below the row of the readout line in the same style; and the channel's notice
// while it lasts, a row further down.
void DrawSoundLostMark(Program& program);
