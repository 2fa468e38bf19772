/*
 * Decodes a sound file through libsndfile into 16-bit mono bytes at one of the rates offered. Each
 * piece of frames is reduced to one channel, resampled if the rate differs, quantized and appended
 * to a growing buffer. One resampler and one quantizer serve the whole file, so their state runs
 * on across pieces. The caller's memory is requested only after the whole sound has been decoded,
 * so a refusal before that never touches it.
 */
#include "sound_files/sound_file_decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "sound_files/dither.h"
#include "sound_files/rate_choice.h"
#include "sound_files/resampler.h"
#include "sound_files/sound_file_format.h"

namespace {

constexpr sf_count_t PieceFrames = 16384;
// More channels than any sound file of this kind has; a header claiming more is
// damaged.
constexpr int MaxChannels = 256;
constexpr std::uint64_t MaxSamples = MaxWavDataBytes / 2;

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

SndfileHandle Open(const std::filesystem::path& path, SF_INFO& info) {
    // libsndfile expects the format field to be 0 when it opens a file for reading, so the
    // structure is cleared first.
    info = SF_INFO{};
    return SndfileHandle(sf_open(path.c_str(), SFM_READ, &info));
}

// One channel of each frame of `frames`, or their mean, into `mono`.
void TakeChannel(const std::vector<float>& frames, sf_count_t count, int channels,
                 ChannelChoice choice, std::vector<float>& mono) {
    mono.resize(static_cast<std::size_t>(count));
    const float* frame = frames.data();
    if (choice == ChannelChoice::Mix) {
        const float scale = 1.0f / static_cast<float>(channels);
        for (float& out : mono) {
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c) sum += frame[c];
            out = sum * scale;
            frame += channels;
        }
        return;
    }
    // Index 1 needs at least two channels; DecodeSoundFile turns the choice into First for a mono
    // file, so the read stays inside the frame.
    const int index = choice == ChannelChoice::Second ? 1 : 0;
    for (float& out : mono) {
        out = frame[index];
        frame += channels;
    }
}

// Appends the dithered 16-bit samples of `mono` to `out`; false when that would
// make the sound longer than the longest recording.
bool Append(std::span<const float> mono, TpdfQuantizer& quantizer, std::vector<std::uint8_t>& out) {
    // The buffer holds two bytes per sample, hence the halving. The check comes before the resize,
    // so a refused piece leaves the buffer as it was.
    if ((out.size() / 2) + mono.size() > MaxSamples) return false;
    const std::size_t before = out.size();
    out.resize(before + 2 * mono.size());
    quantizer.Quantize(mono, out.data() + before);
    return true;
}

// Works on its own copy of the result, so the description, channels and rates found so far still
// reach the caller beside the reason.
SoundFileLoad Refused(SoundFileLoad load, std::string why) {
    load.Loaded = false;
    load.Why = std::move(why);
    load.Bytes = 0;
    return load;
}

}  // namespace

int SoundFileChannels(const std::filesystem::path& path) {
    SF_INFO info;
    const SndfileHandle file = Open(path, info);
    return file ? info.channels : 0;
}

SoundFileLoad DecodeSoundFile(const std::filesystem::path& path, ChannelChoice channel,
                              std::span<const std::int32_t> rates, const WavSoundMemory& memory) {
    SoundFileLoad load;
    SF_INFO info;
    const SndfileHandle file = Open(path, info);
    if (!file) return load;
    // These values size the frame buffer and divide the rate below, so they are checked first; at
    // 256 channels a piece is already 16384 x 256 = 4194304 floats.
    if (info.channels < 1 || info.channels > MaxChannels || info.samplerate < 1) {
        return Refused(load, "its header gives " + std::to_string(info.channels) + " channels at " +
                                 std::to_string(info.samplerate) + " Hz");
    }
    load.Description = DescribeSoundFormat(info.format, info.channels);
    load.Channels = info.channels;
    load.Channel = info.channels == 1 ? ChannelChoice::First : channel;
    load.SourceRate = info.samplerate;
    load.Rate = NearestRate(info.samplerate, rates);
    if (load.Rate == 0) return load;

    const double ratio = static_cast<double>(load.Rate) / load.SourceRate;
    // A file that says it is too long is refused before anything is decoded.
    const std::string tooLong(WavTooLongWhy);
    // The limit applies to the length after resampling, so the frame count is scaled by the ratio
    // first. Append checks again, because the header's count may be missing or wrong.
    if (info.frames > 0 &&
        static_cast<double>(info.frames) * ratio > static_cast<double>(MaxSamples))
        return Refused(load, tooLong);

    const bool resample = load.Resampled();
    // Samples already on the 16-bit grid pass through unchanged without dither. Mixing or
    // resampling creates values between the steps, so those sounds are dithered.
    const bool exact = HasExact16BitSamples(info.format) && !resample &&
                       (load.Channel != ChannelChoice::Mix || info.channels == 1);
    if (load.Channel == ChannelChoice::Mix && info.channels == 1)
        load.Channel = ChannelChoice::First;
    TpdfQuantizer quantizer(!exact);
    std::unique_ptr<Resampler> resampler;
    if (resample) {
        resampler = std::make_unique<Resampler>(load.SourceRate, load.Rate);
        if (!resampler->Error().empty()) return Refused(load, "resampling: " + resampler->Error());
    }

    std::vector<std::uint8_t> sound;
    std::vector<float> frames;
    std::vector<float> mono;
    std::vector<float> resampled;
    try {
        // An estimate at two bytes per output sample: 48000 frames going from 48000 to 44100 Hz
        // reserve 88200 + 64 bytes. If it falls short, the vector simply grows.
        if (info.frames > 0) sound.reserve(static_cast<std::size_t>(2 * info.frames * ratio + 64));
        frames.resize(static_cast<std::size_t>(PieceFrames * info.channels));
        for (;;) {
            const sf_count_t got = sf_readf_float(file.get(), frames.data(), PieceFrames);
            if (got <= 0) break;
            TakeChannel(frames, got, info.channels, load.Channel, mono);
            // Only a view of mono or resampled, so it must be used up before the next pass refills
            // them.
            std::span<const float> ready = mono;
            if (resampler) {
                resampled.clear();
                if (!resampler->Process(mono, resampled))
                    return Refused(load, "resampling: " + resampler->Error());
                ready = resampled;
            }
            if (!Append(ready, quantizer, sound)) return Refused(load, tooLong);
        }
        // A read gives no frames both at the end and on an error, so the error state tells a
        // finished file from a broken one.
        if (sf_error(file.get()) != SF_ERR_NO_ERROR) return Refused(load, sf_strerror(file.get()));
        if (resampler) {
            // The resampler holds back the last stretch of sound until it is flushed; without this
            // step the end would be missing.
            resampled.clear();
            if (!resampler->Flush(resampled))
                return Refused(load, "resampling: " + resampler->Error());
            if (!Append(resampled, quantizer, sound)) return Refused(load, tooLong);
        }
    } catch (const std::bad_alloc&) {
        return Refused(load, "there is not enough memory for its sound");
    }
    // Checked before the memory is requested, so the callback is never asked for 0 bytes.
    if (sound.empty()) return Refused(load, "it holds no sound");

    std::uint8_t* into = memory(static_cast<std::uint32_t>(sound.size()));
    if (into == nullptr) return Refused(load, "there is not enough memory for its sound");
    std::memcpy(into, sound.data(), sound.size());
    load.Bytes = static_cast<std::uint32_t>(sound.size());
    // Read only after the last Append, so the count covers the flushed tail as well.
    load.ClippedSamples = quantizer.Clipped();
    load.Loaded = true;
    return load;
}
