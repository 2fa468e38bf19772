// The words of the status line after a load: what was loaded and, for a file of
// another program, what was converted.
#pragma once

#include <cstdint>
#include <string>

#include "sound_files/sound_file_decoder.h"

// name + " Loaded <bytes> bytes. (<seconds> seconds)".
std::string LoadedText(const std::string& name, std::uint32_t bytes, std::uint64_t bytesPerSecond);

// "from 24-bit stereo FLAC, channel 1": the file's kind and, for more than one
// channel, the one taken ("channel 2", "mix of 6 channels").
std::string ConversionText(const SoundFileLoad& load);

// What changed beyond the format, for a line of its own: "resampled from 37800 Hz to
// 36000 Hz", "1234 samples clipped", both separated by "; ", or empty.
std::string ConversionRemark(const SoundFileLoad& load);
