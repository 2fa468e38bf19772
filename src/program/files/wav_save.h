// Saving sound as WAV files: the whole recording through SaveBtn, and any block of
// samples (Save Middle's span between the marks). The header carries the rate the
// sound was recorded or loaded at, whatever the rate bar shows now.
#pragma once

#include <cstdint>
#include <span>
#include <string>

struct Program;

// Click of SaveBtn: asks for a name and writes the recording under it.
void SaveBtnClick(Program& program);

// Writes RecordedBytes bytes of RecordedData (never more than the block holds) as
// a WAV file named `name`, used whole. The status line then reads name + " Saved."
// when the file was written whole and closed, else name + " not saved." followed by
// a message box naming the step that failed. True when saved.
bool WriteRecordingWav(Program& program, const std::string& name);

// Writes `data` as a WAV file named `name`, used whole, and shows a message box
// naming the step that failed, if one did; no status line. True when saved.
bool WriteWavBlock(Program& program, const std::string& name, std::span<const std::uint8_t> data);

// The rate a saved file is labelled with: the playback format's, which the last
// record stop or load set to the recording's own rate; SampleRate before there was one.
std::uint32_t RecordingRate(const Program& program);
