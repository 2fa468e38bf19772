// The acquisition loop: the scope's start/stop button, the timer tick with the
// work of every Mode, and the two readers that fill ScopeBuffer.
#pragma once

#include <cstdint>

#include "audio/api/sound_layer.h"

struct Program;

struct AcquisitionValues {
    std::int32_t CaptureReadPos = 0;  // bytes taken from the capture ring so far
    std::int32_t SampleCount = 0;     // samples held in ScopeBuffer
    std::int32_t ShowOffset = 0;      // first byte of the recording on screen (Mode 4)
    std::uint32_t LastTick = 0;       // 0 until the first tick
};

// Click of StartOscBtn: stops the running scope, or starts it afresh from any
// other mode (the current recording is forgotten, after asking when it was never
// saved; a cancelled question leaves everything as it was).
void StartOscBtnClick(Program& program);
// Stops the running scope as its button does: Mode 8 with the last trace frozen on
// screen. Does nothing in other modes.
void StopScope(Program& program);
void Timer1Timer(Program& program);
// Appends the samples captured since the last read; keeps the newest screenful.
// When the ring reports that sound was lost in between, drops what it holds instead
// and reads on from the new cursor (lost_sound.h).
void ReadCapture(Program& program, HRESULT& result);
// Fills ScopeBuffer with the screenful (ScreenBytes) of the recording at the scroll
// position.
void ReadShownPage(Program& program, HRESULT& result);
// Copies the bytes after the samples held and counts them.
void AppendSamples(Program& program, const void* source, std::uint32_t bytes);
