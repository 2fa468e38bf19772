// Sound files for the tests, written through libsndfile: two tones, a different one
// on each channel, so that a test sees which channel it got.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace soundtest {

// The tone of channel `channel` (0-based) at `seconds`, full scale ±1.0: channel 0
// 1000 Hz at 0.5, channel 1 300 Hz at 0.25, further channels 500 Hz at 0.125.
double Tone(int channel, double seconds);

// Writes `frames` frames of the tones (times `gain`) at `rate` in libsndfile's
// `format`; false when libsndfile cannot write it.
bool WriteTones(const std::filesystem::path& path, int format, int rate, int channels,
                std::int64_t frames, double gain = 1.0);

// One channel (0-based) of the file as libsndfile reads it in 16 bits.
std::vector<std::int16_t> ReadChannel(const std::filesystem::path& path, int channel);

// The 16-bit little-endian samples of a loaded sound as numbers.
std::vector<std::int16_t> Samples(std::span<const std::uint8_t> bytes);

}  // namespace soundtest
