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

// The line below the load's status line for a converted file: the conversion text,
// then ", resampled from 37800 Hz to 36000 Hz" and ", 1234 samples clipped" when
// that happened. A line of its own, as the file's name already fills most of the
// screen's width.
std::string ConversionRemark(const SoundFileLoad& load);
