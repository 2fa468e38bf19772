/*
 * Builds the WAV test inputs in memory and moves whole files between memory and disk. FileBytes
 * packs a header with the library's own PackWavHeader, while RiffBytes and FmtBody lay out each
 * byte by hand, so a test can form chunk orders, sizes and formats freely. The Put helpers append
 * to the end of a growing vector, which makes the order of calls the layout of the file. Failures
 * in making the folder or writing a file are reported to the running test without stopping it.
 */
#include "wav_test_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace wavtest {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "osc-wav-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so pattern holds the real folder name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        ADD_FAILURE() << "cannot make a folder from " << pattern;
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error code remove_all reports failure through it instead of throwing, which would
    // end the program from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators keep whitespace bytes; a file that can't be opened gives an empty
    // vector.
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

namespace {

void PutU16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    // Low half first, so 0x11223344 is stored as 44 33 22 11.
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

void PutId(std::vector<std::uint8_t>& out, const std::string& id) {
    // An id shorter than four characters throws from at(); characters past the fourth are dropped.
    for (std::size_t i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(id.at(i)));
}

}  // namespace

std::vector<std::uint8_t> RiffBytes(const std::vector<Chunk>& chunks,
                                    std::optional<std::uint32_t> riffSize) {
    std::vector<std::uint8_t> file;
    PutId(file, "RIFF");
    PutU32(file, 0);
    PutId(file, "WAVE");
    for (const Chunk& chunk : chunks) {
        PutId(file, chunk.id);
        // A stated size changes this field alone: the body is still written whole and padded by
        // its real length.
        PutU32(file, chunk.statedSize.value_or(static_cast<std::uint32_t>(chunk.body.size())));
        file.insert(file.end(), chunk.body.begin(), chunk.body.end());
        if (chunk.body.size() % 2 == 1) file.push_back(0);
    }
    // The size leaves out the id and the size field itself but counts pad bytes: chunks of 16 and
    // 3 bytes make 12 + 24 + 12 = 48 bytes, so 40 is stored over the zero placeholder.
    const auto size = riffSize.value_or(static_cast<std::uint32_t>(file.size() - 8));
    for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    return file;
}

std::vector<std::uint8_t> FmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                                  std::uint16_t bits, std::size_t size) {
    std::vector<std::uint8_t> body;
    // Bits round up to whole bytes: 12 bits in 2 channels give 2 * (19 / 8) = 4.
    const std::uint32_t blockAlign = channels * ((bits + 7u) / 8u);
    PutU16(body, size == 40 ? 0xFFFEu : tag);
    PutU16(body, channels);
    PutU32(body, rate);
    PutU32(body, rate * blockAlign);
    PutU16(body, blockAlign);
    PutU16(body, bits);
    // 22 counts the bytes that follow this field in the 40-byte form: 2 + 4 + 2 + 14.
    if (size >= 18) PutU16(body, size == 40 ? 22 : 0);
    if (size == 40) {
        PutU16(body, bits);
        PutU32(body, channels == 1 ? 0x4 : 0x3);
        // The real tag goes here because the first field holds 0xFFFE in this form.
        PutU16(body, tag);
        for (std::uint8_t b : {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00,
                               0x38, 0x9B, 0x71})
            body.push_back(b);
    }
    return body;
}

std::vector<std::uint8_t> TestSound(std::size_t samples) {
    std::vector<std::uint8_t> bytes(samples * 2);
    // The fixed seed makes each call repeat the same sequence, so a shorter sound is a prefix of a
    // longer one. It must not be zero, since shifts and xors would then yield zeros forever.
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

// Declared outside wavtest, beside the enum, because GoogleTest finds PrintTo through the
// namespace of its argument.
void PrintTo(WavReadCheck check, std::ostream* out) {
    *out << WavReadCheckText(check);
}

void PrintTo(WavWriteStep step, std::ostream* out) {
    // The step's numeric value is the index, so these names must keep the enum's order.
    constexpr const char* names[] = {"none", "create", "header write", "sound write", "close"};
    *out << names[static_cast<int>(step)];
}
