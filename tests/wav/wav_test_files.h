// Files and sounds shared by the WAV tests: a private temporary folder, whole-file
// reads and writes, a sound that uses every byte value and the extremes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "wav/wav_header.h"
#include "wav/wav_reader.h"
#include "wav/wav_writer.h"

namespace wavtest {

// The program's selectable rates.
inline constexpr std::array<std::int32_t, 24> Rates = {
    8000,  11025, 12000, 16000, 22050, 24000, 28000,  32000,  36000,  40000,  44100,  48000,
    52000, 56000, 60000, 64000, 72000, 88200, 100000, 120000, 140000, 176400, 180000, 190000};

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

// `samples` pseudo-random 16-bit little-endian samples, the first two the extremes
// -32768 and 32767.
std::vector<std::uint8_t> TestSound(std::size_t samples);

}  // namespace wavtest

// Readable names in the tests' failure messages.
void PrintTo(WavReadCheck check, std::ostream* out);
void PrintTo(WavWriteStep step, std::ostream* out);
