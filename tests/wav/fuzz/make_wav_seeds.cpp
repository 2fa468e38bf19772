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
#include <tuple>
#include <utility>
#include <vector>

#include "wav/wav_header.h"

namespace {

// The generator starts from a fixed state, so every run gives the same bytes and a shorter sound
// is the beginning of a longer one. The first state is 1664525 + 1013904223 = 1015568748, whose
// top byte is 60.
std::vector<std::uint8_t> Sound(std::size_t bytes) {
    std::vector<std::uint8_t> sound(bytes);
    std::uint32_t state = 1;
    for (auto& b : sound) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of a generator modulo 2^32 repeat after very
        // few steps.
        b = static_cast<std::uint8_t>(state >> 24);
    }
    return sound;
}

// A canonical file at `rate` with `bytes` sound bytes, after `change`.
std::vector<std::uint8_t> File(
    std::uint32_t rate, std::size_t bytes,
    const std::function<void(WavHeader&, std::vector<std::uint8_t>&)>& change = {}) {
    // The header gets its size before `change` runs, so bytes that `change` adds to the sound are
    // not counted in it. The trailing-bytes seed relies on this: its header is made for 64 bytes
    // while 72 follow.
    WavHeader header = MakeWavHeader(rate, static_cast<std::uint32_t>(bytes));
    std::vector<std::uint8_t> sound = Sound(bytes);
    // The default `change` is an empty function, and calling that would throw.
    if (change) change(header, sound);
    const WavHeaderData packed = PackWavHeader(header);
    std::vector<std::uint8_t> file(packed.size() + sound.size());
    std::copy(packed.begin(), packed.end(), file.begin());
    std::copy(sound.begin(), sound.end(),
              file.begin() + static_cast<std::ptrdiff_t>(packed.size()));
    return file;
}

// Appends the low byte first, as RIFF stores numbers: 22050 is 0x5622 and goes out as 22 56 00 00
// in hex.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A RIFF WAVE file of (id, body, stated size) chunks, each odd body padded.
std::vector<std::uint8_t> Riff(
    const std::vector<std::tuple<std::string, std::vector<std::uint8_t>, std::uint32_t>>& chunks) {
    // The four zeros are the RIFF size, which is never filled in afterwards.
    std::vector<std::uint8_t> file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const auto& [id, body, stated] : chunks) {
        file.insert(file.end(), id.begin(), id.end());
        // The stated size is written as given and not checked against the body, so a seed can
        // claim 0xFFFFFFFF over 64 bytes of sound.
        Put32(file, stated);
        file.insert(file.end(), body.begin(), body.end());
        // The pad depends on the real body length and is not part of the stated size: the
        // five-byte LIST body states 5 but takes 6 bytes.
        if (body.size() % 2 == 1) file.push_back(0);
    }
    return file;
}

// The fmt body of 16-bit mono at 22050 Hz: 16 bytes, or 40 for the extensible form.
std::vector<std::uint8_t> Fmt(bool extensible) {
    // Little-endian fields: tag 1, one channel, rate 0x5622 = 22050, 0xAC44 = 44100 bytes per
    // second (22050 * 2), 2 bytes per frame, 16 bits.
    std::vector<std::uint8_t> fmt = {1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0};
    if (!extensible) return fmt;
    // Tag 0xFFFE says that the real format stands in the extension, whose sub-format begins with 1
    // for PCM. The 24 bytes appended below bring the body to 40.
    fmt[0] = 0xFE;
    fmt[1] = 0xFF;
    fmt.insert(fmt.end(), {22, 0, 16, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0,
                           0x38, 0x9B, 0x71});
    return fmt;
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
        {"rate-192000", File(192000, 200)},
        {"trailing-bytes", File(22050, 64, [](H&, S& s) { s.insert(s.end(), {'L', 'I', 'S', 'T', 4, 0, 0, 0}); })},
        {"avg-zero", File(48000, 64, [](H& h, S&) { h.nAvgBytesPerSec = 0; })},
        {"stereo", File(22050, 64, [](H& h, S&) { 
             // Two channels of 2 bytes make a 4-byte frame, so the block size changes along with
             // the channel count and the two fields still agree.
             h.nChannels = 2;
             h.nBlockAlign = 4;
          })},
        {"8-bit", File(8000, 64, [](H& h, S&) { 
             h.wBitsPerSample = 8;
             h.nBlockAlign = 1;
          })},
        {"float", File(44100, 64, [](H& h, S&) { 
             // Tag 3 is floating point, with 32 bits giving 4 bytes per mono frame. The sound
             // bytes stay the same pseudo-random ones.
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
        {"list-before-fmt", Riff({{"LIST", {'I', 'N', 'F', 'O', 'x'}, 5}, {"fmt ", Fmt(false), 16},
                                  {"data", Sound(64), 64}})},
        {"extensible-pcm", Riff({{"fmt ", Fmt(true), 40}, {"data", Sound(64), 64}})},
        {"streamed", Riff({{"fmt ", Fmt(false), 16}, {"data", Sound(64), 0xFFFF'FFFFu}})},
        {"fmt-after-data", Riff({{"data", Sound(64), 64}, {"fmt ", Fmt(false), 16}})},
        {"short-header", [] {
             // With no sound the file is the header alone, so cutting it to 30 bytes ends it
             // inside the header.
             auto f = File(22050, 0);
             f.resize(30);
             return f;
         }()},
    };
    for (const auto& [name, bytes] : seeds) {
        // Binary mode keeps the bytes untranslated, and truncation stops an older, longer seed of
        // the same name from leaving its tail behind.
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
