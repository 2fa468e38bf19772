#include "wav_test_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace wavtest {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "osc-wav-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        ADD_FAILURE() << "cannot make a folder from " << pattern;
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::vector<std::uint8_t> FileBytes(const WavHeader& header, std::span<const std::uint8_t> sound) {
    const WavHeaderData packed = PackWavHeader(header);
    std::vector<std::uint8_t> bytes(packed.size() + sound.size());
    std::copy(packed.begin(), packed.end(), bytes.begin());
    std::copy(sound.begin(), sound.end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(packed.size()));
    return bytes;
}

std::vector<std::uint8_t> TestSound(std::size_t samples) {
    std::vector<std::uint8_t> bytes(samples * 2);
    std::uint32_t state = 2463534242u;
    for (std::size_t i = 0; i < samples; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        auto value = static_cast<std::uint16_t>(state);
        if (i == 0) value = 0x8000;  // -32768
        if (i == 1) value = 0x7FFF;  // 32767
        bytes[2 * i] = static_cast<std::uint8_t>(value);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    return bytes;
}

}  // namespace wavtest

void PrintTo(WavReadCheck check, std::ostream* out) {
    *out << WavReadCheckText(check);
}

void PrintTo(WavWriteStep step, std::ostream* out) {
    constexpr const char* names[] = {"none", "create", "header write", "sound write", "close"};
    *out << names[static_cast<int>(step)];
}
