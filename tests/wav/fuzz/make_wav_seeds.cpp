// Writes the seed files of the WAV reader's fuzz target into the folder given as the
// only argument: files the reader accepts, and one of each kind it refuses, so the
// fuzzer starts next to every check.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "wav/wav_header.h"

namespace {

std::vector<std::uint8_t> Sound(std::size_t bytes) {
    std::vector<std::uint8_t> sound(bytes);
    std::uint32_t state = 1;
    for (auto& b : sound) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(state >> 24);
    }
    return sound;
}

// A canonical file at `rate` with `bytes` sound bytes, after `change`.
std::vector<std::uint8_t> File(
    std::uint32_t rate, std::size_t bytes,
    const std::function<void(WavHeader&, std::vector<std::uint8_t>&)>& change = {}) {
    WavHeader header = MakeWavHeader(rate, static_cast<std::uint32_t>(bytes));
    std::vector<std::uint8_t> sound = Sound(bytes);
    if (change) change(header, sound);
    const WavHeaderData packed = PackWavHeader(header);
    std::vector<std::uint8_t> file(packed.size() + sound.size());
    std::copy(packed.begin(), packed.end(), file.begin());
    std::copy(sound.begin(), sound.end(),
              file.begin() + static_cast<std::ptrdiff_t>(packed.size()));
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    using H = WavHeader;
    using S = std::vector<std::uint8_t>;
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const std::pair<const char*, std::vector<std::uint8_t>> seeds[] = {
        {"empty", File(8000, 0)},
        {"one-sample", File(22050, 2)},
        {"odd-size", File(11025, 3)},
        {"tone-44100", File(44100, 512)},
        {"rate-190000", File(190000, 200)},
        {"trailing-bytes", File(22050, 64, [](H&, S& s) { s.insert(s.end(), {'L', 'I', 'S', 'T', 4, 0, 0, 0}); })},
        {"avg-zero", File(48000, 64, [](H& h, S&) { h.nAvgBytesPerSec = 0; })},
        {"stereo", File(22050, 64, [](H& h, S&) { 
             h.nChannels = 2;
             h.nBlockAlign = 4;
          })},
        {"8-bit", File(8000, 64, [](H& h, S&) { 
             h.wBitsPerSample = 8;
             h.nBlockAlign = 1;
          })},
        {"float", File(44100, 64, [](H& h, S&) { 
             h.wFormatTag = 3;
             h.wBitsPerSample = 32;
             h.nBlockAlign = 4;
          })},
        {"rate-96000", File(96000, 64)},
        {"rifx", File(22050, 64, [](H& h, S&) { h.riffId = {'R', 'I', 'F', 'X'}; })},
        {"fmt-18", File(22050, 64, [](H& h, S&) { h.fmtSize = 18; })},
        {"list-first", File(22050, 64, [](H& h, S&) { h.dataId = {'L', 'I', 'S', 'T'}; })},
        {"beyond-file", File(22050, 64, [](H& h, S&) { h.dataSize = 1000; })},
        {"size-negative", File(22050, 64, [](H& h, S&) { h.dataSize = 0xFFFF'FFFFu; })},
        {"short-header", [] {
             auto f = File(22050, 0);
             f.resize(30);
             return f;
         }()},
    };
    for (const auto& [name, bytes] : seeds) {
        std::ofstream out(folder / (std::string(name) + ".wav"),
                          std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write seed %s\n", name);
            return 1;
        }
    }
    return 0;
}
