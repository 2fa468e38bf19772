/*
 * Makes sound files with known content and turns sound back into numbers to compare. The tone is a
 * pure function of channel and time, so a test can compute the expected value of a sample without
 * reading the file. Writing and reading go through libsndfile, while the conversion of loaded
 * bytes does not.
 */
#include "sound_test_files.h"

#include <sndfile.h>

#include <cmath>
#include <numbers>

namespace soundtest {

double Tone(int channel, double seconds) {
    const double tau = 2 * std::numbers::pi;
    if (channel == 0) return 0.5 * std::sin(tau * 1000 * seconds);
    if (channel == 1) return 0.25 * std::sin(tau * 300 * seconds);
    return 0.125 * std::sin(tau * 500 * seconds);
}

bool WriteTones(const std::filesystem::path& path, int format, int rate, int channels,
                std::int64_t frames, double gain) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    // Samples are interleaved by frame: in stereo, frame 2 of channel 1 is at index 5.
    std::vector<double> samples(static_cast<std::size_t>(frames * channels));
    for (std::int64_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c)
            samples[static_cast<std::size_t>(f * channels + c)] =
                gain * Tone(c, static_cast<double>(f) / rate);
    }
    const bool written = sf_writef_double(file, samples.data(), frames) == frames;
    // The close comes first in the condition so that it also runs after a short write.
    return sf_close(file) == 0 && written;
}

std::vector<std::int16_t> ReadChannel(const std::filesystem::path& path, int channel) {
    // libsndfile wants the format field zero when it opens a file for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return {};
    std::vector<std::int16_t> frames(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t got = sf_readf_short(file, frames.data(), info.frames);
    sf_close(file);
    std::vector<std::int16_t> samples;
    // Only the frames really read are copied, which may be fewer than the header promised.
    for (sf_count_t f = 0; f < got; ++f)
        samples.push_back(frames[static_cast<std::size_t>(f * info.channels + channel)]);
    return samples;
}

std::vector<std::int16_t> Samples(std::span<const std::uint8_t> bytes) {
    std::vector<std::int16_t> samples(bytes.size() / 2);
    // The low byte comes first: FF 7F gives 32767 and 00 80 gives -32768. An odd last byte is left
    // out.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return samples;
}

}  // namespace soundtest
