// The canonical 44-byte header of a RIFF WAVE file holding 16-bit mono PCM, and its
// packing to and from bytes. Every number in the file is little-endian; packing and
// parsing go byte by byte, so the result is the same on any host.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr std::size_t WavHeaderBytes = 44;

// The format every file of this program has.
inline constexpr std::uint16_t WavPcmFormatTag = 1;
inline constexpr std::uint16_t WavChannels = 1;
inline constexpr std::uint16_t WavBlockAlign = 2;
inline constexpr std::uint16_t WavBitsPerSample = 16;
inline constexpr std::uint32_t WavFmtChunkBytes = 16;

// Bytes of the RIFF chunk before the sound: everything after the RIFF size field.
inline constexpr std::uint32_t WavRiffOverhead = 36;

// The largest sound a header can describe: the RIFF size, 36 + data size, must still
// fit its 32-bit field.
inline constexpr std::uint64_t WavLargestDataBytes = 0xFFFF'FFFFu - WavRiffOverhead;

using WavTag = std::array<char, 4>;

inline constexpr WavTag WavRiffTag{'R', 'I', 'F', 'F'};
inline constexpr WavTag WavWaveTag{'W', 'A', 'V', 'E'};
inline constexpr WavTag WavFmtTag{'f', 'm', 't', ' '};
inline constexpr WavTag WavDataTag{'d', 'a', 't', 'a'};

// The fields in file order; offsets in the comments.
struct WavHeader {
    WavTag riffId{};                    // 0
    std::uint32_t riffSize = 0;         // 4: 36 + dataSize
    WavTag waveId{};                    // 8
    WavTag fmtId{};                     // 12
    std::uint32_t fmtSize = 0;          // 16
    std::uint16_t wFormatTag = 0;       // 20
    std::uint16_t nChannels = 0;        // 22
    std::uint32_t nSamplesPerSec = 0;   // 24
    std::uint32_t nAvgBytesPerSec = 0;  // 28
    std::uint16_t nBlockAlign = 0;      // 32
    std::uint16_t wBitsPerSample = 0;   // 34
    WavTag dataId{};                    // 36
    std::uint32_t dataSize = 0;         // 40

    bool operator==(const WavHeader&) const = default;
};

using WavHeaderData = std::array<std::uint8_t, WavHeaderBytes>;

// The header of a file holding `dataBytes` bytes of 16-bit mono sound recorded at
// `samplesPerSec`; nAvgBytesPerSec is samplesPerSec x 2. dataBytes must not exceed
// WavLargestDataBytes.
WavHeader MakeWavHeader(std::uint32_t samplesPerSec, std::uint32_t dataBytes);

WavHeaderData PackWavHeader(const WavHeader& header);
WavHeader ParseWavHeader(std::span<const std::uint8_t, WavHeaderBytes> bytes);
