// Sound playback: the whole recording (or a smoothed copy of it) through a static
// secondary buffer made anew for every playback, watched by the timer in Mode 3;
// and the marked middle of the recording through the waveform output.
#pragma once

#include <cstdint>
#include <span>

#include "audio/api/sound_layer.h"
#include "samples/sample_block.h"

struct Program;

// Play Middle's waveform output, one set for the whole program.
struct PlaybackValues {
    HWAVEOUT MiddleOutput = 0;  // 0 while no output is open
    WAVEFORMATEX MiddleFormat{};
    WAVEHDR MiddleHeader{};
    // What the waveform output plays: a copy of the span taken at Play Middle, held
    // until the output is closed, so that no later edit, stop or load changes or
    // frees memory the output still reads.
    SampleBlock MiddleBlock;
};

// Plays Round(PlaybackFormat.nSamplesPerSec x RecordedSeconds) frames of `samples`
// (16-bit mono in PlaybackFormat's layout), but never more frames than
// RecordedBytes or `samples` holds, through a new secondary buffer made from
// PlaybackBufferDesc. The buffer still playing is stopped first and the one before
// it released; the previous one stays in BufferList[0]. What the samples do not
// fill of the new buffer is silence. The buffer starts only in Mode 3, so callers
// set Mode first. Returns the code of the last sound call made.
//   PlaySamples(program, program.RecordedData.Bytes());
//   PlaySamples(program, {program.WorkBuffer.Bytes(), smoothedBytes});
HRESULT PlaySamples(Program& program, std::span<const std::uint8_t> samples);

// Click of PlaySoundBtn: plays the recording from Mode 4, 7 or 8 (stopping a
// running scope first) in Mode 3; "Stop Play" in Mode 3 stops it and returns to
// Mode 7.
void PlaySoundBtnClick(Program& program);

// Plays the bytes through the waveform output at PlaybackFormat. An output left
// open by an earlier call is stopped and closed first; the bytes are copied into
// MiddleBlock and played from there. Returns the code of the last call made
// (MMSYSERR_NOERROR once the block is queued); MMSYSERR_ERROR when the copy
// cannot be had.
MMRESULT PlayThroughWaveOut(Program& program, std::span<const std::uint8_t> bytes);

// Play Middle for the samples markBegin .. markEnd - 1 of RecordingCopy, through
// PlayThroughWaveOut. Plays nothing unless markBegin < markEnd and 2 x markEnd lies
// within RecordedBytes, RecordingCopyBytes and the copy itself. True when the span
// was queued.
bool PlayMiddle(Program& program, std::int64_t markBegin, std::int64_t markEnd);

// Click of the recorded view's "Play Middle": PlayMiddle between MarkBegin and MarkEnd.
void PlayMiddle1Click(Program& program);

// Stops and closes the waveform output if one is open, and lets go of its block.
void CloseMiddleOutput(Program& program);
