#include "wav/wav_writer.h"

#include <algorithm>
#include <cstddef>
#include <fstream>

#include "wav/wav_header.h"

namespace {

// Writes in pieces of a few megabytes: the stream hands each straight to the
// system, and one write call of hundreds of megabytes is several times slower on
// some kernels than the same bytes in pieces. A short write leaves the stream bad.
bool WriteAll(std::ofstream& out, std::span<const std::uint8_t> bytes) {
    constexpr std::size_t Piece = std::size_t{4} << 20;
    while (!bytes.empty() && out) {
        const std::size_t now = std::min(bytes.size(), Piece);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(now));
        bytes = bytes.subspan(now);
    }
    return static_cast<bool>(out);
}

}  // namespace

WavWriteStep WriteWavFile(const std::filesystem::path& path, std::uint32_t samplesPerSec,
                          std::span<const std::uint8_t> sound) {
    if (sound.size() > WavLargestDataBytes) return WavWriteStep::Create;
    const WavHeaderData header =
        PackWavHeader(MakeWavHeader(samplesPerSec, static_cast<std::uint32_t>(sound.size())));

    std::ofstream out(path, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!out.is_open()) return WavWriteStep::Create;

    // The header is flushed on its own so that a failure is put down to the step
    // that caused it, not to the sound that follows.
    WavWriteStep failed = WavWriteStep::None;
    if (!WriteAll(out, header) || !out.flush()) {
        failed = WavWriteStep::HeaderWrite;
    } else if (!WriteAll(out, sound) || !out.flush()) {
        failed = WavWriteStep::SoundWrite;
    }
    out.close();
    if (failed == WavWriteStep::None && out.fail()) failed = WavWriteStep::Close;
    return failed;
}

std::string_view WavWriteErrorText(WavWriter writer, WavWriteStep step) {
    const bool block = writer == WavWriter::Block;
    switch (step) {
        case WavWriteStep::None:
            return {};
        case WavWriteStep::Create:
            return "Error rewrite ";
        case WavWriteStep::HeaderWrite:
            return block ? "Error write h" : "Error write ";
        case WavWriteStep::SoundWrite:
            return block ? "Error write c" : "Error write ";
        case WavWriteStep::Close:
            return "Error close ";
    }
    return {};
}
