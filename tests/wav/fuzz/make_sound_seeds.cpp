// Writes the seed files of the sound-file load's fuzz target into the folder given
// as the only argument: a short tone in each kind of file libsndfile writes that a
// user may load, so the fuzzer starts inside every decoder.
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// False means the file could not be opened, fully written or closed, and a file that was begun
// stays on disk.
bool Write(const std::filesystem::path& path, int format, int rate, int channels, int frames) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    // Null comes back for an unwritable path and also for a format, rate or channel count that the
    // linked libsndfile cannot encode.
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    // A frame holds one sample per channel, so 64 stereo frames need 128 floats. The sine runs
    // over the interleaved index, which puts neighbouring channels slightly out of phase.
    std::vector<float> samples(static_cast<std::size_t>(frames * channels));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * std::sin(0.05f * static_cast<float>(i));
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    // The close stands first in the condition so that it runs even after a short write. It also
    // finishes the file, so its failure counts as a failed write.
    return sf_close(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const struct {
        const char* name;
        int format;
        int rate;
        int channels;
        int frames;
    } seeds[] = {
        {"stereo-24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, 64},
        {"mono-8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1, 64},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, 64},
        {"extensible.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 22050, 3, 64},
        {"rate-37800.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 37800, 1, 256},
        {"aiff.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 2, 64},
        {"flac.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 96000, 2, 256},
        {"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 1, 512},
        {"opus.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 1, 960},
        {"mp3.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 1, 1152},
    };
    // The first failure ends the run with status 1, leaving the seeds before it in the folder.
    for (const auto& seed : seeds) {
        if (!Write(folder / seed.name, seed.format, seed.rate, seed.channels, seed.frames)) {
            std::fprintf(stderr, "cannot write seed %s\n", seed.name);
            return 1;
        }
    }
    return 0;
}
