// libFuzzer target for the WAV reader and its chunk walk. Each input is written to
// a file and read back; besides the sanitizers' own findings it stops on any broken
// promise of the reader: a refused file hands over no sound, an accepted one hands
// over exactly the whole samples of its data chunk, which lies inside the file, and
// the writer gives back the same bytes.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>

#include "wav/wav_header.h"
#include "wav/wav_reader.h"
#include "wav/wav_writer.h"

namespace {

constexpr std::int32_t Rates[] = {8000,   11025,  12000,  16000,  22050,  24000,  28000,
                                  32000,  36000,  40000,  44100,  48000,  52000,  56000,
                                  60000,  64000,  72000,  88200,  96000,  100000, 120000,
                                  140000, 176400, 180000, 190000, 192000};

std::filesystem::path Folder;

void RemoveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
}

void Check(bool promise) {
    if (!promise) __builtin_trap();
}

// Each input goes to a new file: replacing a file's contents in place makes some
// file systems write it out to disk on every close.
void WriteInput(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::filesystem::remove(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) abort();
}

void CheckAccepted(const WavReadResult& read, const std::uint8_t* data, std::size_t size) {
    Check(size >= WavHeaderBytes);
    const WavHeader& h = read.header;
    // The walk over the same bytes in memory finds the same sound.
    std::istringstream bytes(std::string(reinterpret_cast<const char*>(data), size));
    const WavChunkWalk walk = WalkWavChunks(bytes, size);
    Check(walk.check == WavReadCheck::Accepted && walk.header == h);
    Check(h.nChannels == 1 && h.nBlockAlign == 2 && h.wBitsPerSample == 16 && h.wFormatTag == 1);
    Check(std::find(std::begin(Rates), std::end(Rates),
                    static_cast<std::int32_t>(h.nSamplesPerSec)) != std::end(Rates));
    Check(h.dataSize <= MaxWavDataBytes && walk.dataOffset + h.dataSize <= size);
    Check(read.soundBytes == h.dataSize - h.dataSize % 2);
    Check((read.sound == nullptr) == (read.soundBytes == 0));
    if (read.soundBytes > 0)
        Check(std::memcmp(read.sound.get(), data + walk.dataOffset, read.soundBytes) == 0);
    Check(read.Seconds() >= 0 && read.StatusSeconds() >= 0);

    // What was accepted is written again and read back unchanged.
    const auto copy = Folder / "copy.wav";
    std::filesystem::remove(copy);
    const std::span<const std::uint8_t> sound(read.sound.get(), read.soundBytes);
    Check(WriteWavFile(copy, h.nSamplesPerSec, sound) == WavWriteStep::None);
    const WavReadResult again = ReadWavFile(copy, Rates);
    Check(again.Accepted() && again.soundBytes == read.soundBytes);
    if (again.soundBytes > 0)
        Check(std::memcmp(again.sound.get(), read.sound.get(), again.soundBytes) == 0);
}

}  // namespace

// The files live in a private folder, in memory when the system offers one.
std::string TempRoot() {
    const char* tmp = getenv("TMPDIR");
    if (tmp != nullptr && *tmp != '\0') return tmp;
    std::error_code error;
    return std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : "/tmp";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = TempRoot() + "/osc-wav-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) abort();
    Folder = pattern;
    atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = Folder / "input.wav";
    WriteInput(path, data, size);
    const WavReadResult read = ReadWavFile(path, Rates);
    Check((read.check == WavReadCheck::ShortHeader) == (size < WavHeaderBytes));
    if (read.Accepted()) {
        CheckAccepted(read, data, size);
    } else {
        Check(read.sound == nullptr && read.soundBytes == 0);
    }
    if (read.check == WavReadCheck::DataBeyondFile || read.check == WavReadCheck::ChunkBeyondFile)
        Check(!read.why.empty());
    if (size >= WavHeaderBytes) {
        const std::span<const std::uint8_t, WavHeaderBytes> first(data, WavHeaderBytes);
        Check(std::equal(first.begin(), first.end(), PackWavHeader(ParseWavHeader(first)).begin()));
    }
    return 0;
}
