// Loads a sound file of another program (WAV of any sample kind, AIFF, FLAC, Ogg
// Vorbis and Opus, MP3, and whatever else libsndfile reads) as the program's own
// kind of sound: one channel of 16-bit samples at a rate of its table. One channel
// of several is taken, or their mean; the samples are brought to 16 bits with TPDF
// dither, clipped samples are counted, and a rate outside the table is resampled to
// the nearest rate of the table.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "sound_files/channel_choice.h"
#include "wav/wav_reader.h"

struct SoundFileLoad {
    // True when the sound was handed over.
    bool Loaded = false;
    // Why the file was refused, in words, when there is more to say than that it
    // could not be read.
    std::string Why;
    // "24-bit stereo FLAC"; empty when libsndfile could not open the file.
    std::string Description;
    int Channels = 0;
    // The channel taken: First for a mono file, whatever was asked.
    ChannelChoice Channel = ChannelChoice::First;
    std::int32_t SourceRate = 0;
    // The rate of the sound handed over, one of the table.
    std::int32_t Rate = 0;
    std::uint64_t ClippedSamples = 0;
    // Bytes of 16-bit mono sound handed over.
    std::uint32_t Bytes = 0;

    bool Resampled() const { return Rate != SourceRate; }
};

// The number of channels of the file, 0 when libsndfile cannot open it.
int SoundFileChannels(const std::filesystem::path& path);

// Decodes `path`. The memory for the sound is asked of `memory` once, for the
// final size (above 0), after the whole file was decoded; a refused file hands
// over nothing. The output is never longer than MaxWavDataBytes.
SoundFileLoad DecodeSoundFile(const std::filesystem::path& path, ChannelChoice channel,
                              std::span<const std::int32_t> rates, const WavSoundMemory& memory);
