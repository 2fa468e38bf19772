// Files and sounds shared by the WAV tests: a private temporary folder, whole-file
// reads and writes, a sound that uses every byte value and the extremes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "wav/wav_header.h"
#include "wav/wav_reader.h"
#include "wav/wav_writer.h"

namespace wavtest {

// The program's selectable rates.
inline constexpr std::array<std::int32_t, 26> Rates = {
    8000,  11025, 12000, 16000,  22050,  24000,  28000,  32000,  36000,  40000,
    44100, 48000, 52000, 56000,  60000,  64000,  72000,  88200,  96000,  100000,
    120000, 140000, 176400, 180000, 190000, 192000};

// A fresh folder under the system's temporary folder, removed with its contents.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path File(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// The bytes of a file: `header` packed, then `sound`.
std::vector<std::uint8_t> FileBytes(const WavHeader& header, std::span<const std::uint8_t> sound);

// One chunk of a RIFF file: its id, its body and the size its header states
// (the body's own size when not given). An odd-sized body gets its pad byte.
struct Chunk {
    std::string id;
    std::vector<std::uint8_t> body;
    std::optional<std::uint32_t> statedSize = std::nullopt;
};

// A RIFF WAVE file of these chunks; its RIFF size is right unless one is given.
std::vector<std::uint8_t> RiffBytes(const std::vector<Chunk>& chunks,
                                    std::optional<std::uint32_t> riffSize = std::nullopt);

// The body of a fmt chunk: 16 bytes, 18 with cbSize 0, or 40 for
// WAVE_FORMAT_EXTENSIBLE with the standard sub-format of `tag` (1 PCM, 3 float).
std::vector<std::uint8_t> FmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                                  std::uint16_t bits, std::size_t size = 16);

// `samples` pseudo-random 16-bit little-endian samples, the first two the extremes
// -32768 and 32767.
std::vector<std::uint8_t> TestSound(std::size_t samples);

}  // namespace wavtest

// Readable names in the tests' failure messages.
void PrintTo(WavReadCheck check, std::ostream* out);
void PrintTo(WavWriteStep step, std::ostream* out);
