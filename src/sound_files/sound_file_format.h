// What libsndfile says a file holds, in the words of the load's status line.
#pragma once

#include <string>

// "24-bit stereo FLAC", "32-bit float mono WAV", "stereo Ogg Vorbis": the sample
// kind (for formats that have one), the channels, and the container, from
// libsndfile's format number and channel count.
std::string DescribeSoundFormat(int format, int channels);

// True when every sample of this format is already on the 16-bit grid, so that
// taking one channel needs no dither: 8- and 16-bit PCM.
bool HasExact16BitSamples(int format);
