// The header's bytes are checked against tables written out by hand, so a field at
// the wrong offset, in the wrong byte order or of the wrong width shows on any host.
#include "wav/wav_header.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

// 10 seconds at 22,050 Hz: 441,000 sound bytes.
constexpr WavHeaderData TenSeconds22050 = {
    'R',  'I',  'F',  'F',   // chunk id
    0xCC, 0xBA, 0x06, 0x00,  // RIFF size 441,036
    'W',  'A',  'V',  'E',   // form type
    'f',  'm',  't',  ' ',   // chunk id
    0x10, 0x00, 0x00, 0x00,  // fmt size 16
    0x01, 0x00,              // PCM
    0x01, 0x00,              // 1 channel
    0x22, 0x56, 0x00, 0x00,  // 22,050 Hz
    0x44, 0xAC, 0x00, 0x00,  // 44,100 bytes per second
    0x02, 0x00,              // block align 2
    0x10, 0x00,              // 16 bits
    'd',  'a',  't',  'a',   // chunk id
    0xA8, 0xBA, 0x06, 0x00,  // data size 441,000
};

// 600 seconds at 190,000 Hz, the longest recording: the sizes fill all four bytes.
constexpr WavHeaderData Longest190000 = {
    'R',  'I',  'F',  'F',   // chunk id
    0x24, 0x01, 0x97, 0x0D,  // RIFF size 228,000,036
    'W',  'A',  'V',  'E',   // form type
    'f',  'm',  't',  ' ',   // chunk id
    0x10, 0x00, 0x00, 0x00,  // fmt size 16
    0x01, 0x00,              // PCM
    0x01, 0x00,              // 1 channel
    0x30, 0xE6, 0x02, 0x00,  // 190,000 Hz
    0x60, 0xCC, 0x05, 0x00,  // 380,000 bytes per second
    0x02, 0x00,              // block align 2
    0x10, 0x00,              // 16 bits
    'd',  'a',  't',  'a',   // chunk id
    0x00, 0x01, 0x97, 0x0D,  // data size 228,000,000
};

TEST(WavHeader, PacksTheCanonicalBytes) {
    EXPECT_EQ(PackWavHeader(MakeWavHeader(22050, 441000)), TenSeconds22050);
    EXPECT_EQ(PackWavHeader(MakeWavHeader(190000, 228000000)), Longest190000);

    const WavHeader empty = MakeWavHeader(8000, 0);
    EXPECT_EQ(empty.riffSize, 36u);
    EXPECT_EQ(empty.dataSize, 0u);
}

TEST(WavHeader, ParsesWhatItPacks) {
    for (const WavHeaderData& bytes : {TenSeconds22050, Longest190000}) {
        EXPECT_EQ(PackWavHeader(ParseWavHeader(bytes)), bytes);
    }
    EXPECT_EQ(ParseWavHeader(TenSeconds22050), MakeWavHeader(22050, 441000));
}

// Bytes 0, 1, ..., 43: each field must come out of exactly its own offsets, low byte
// first.
TEST(WavHeader, ParsesEachFieldFromItsOffsetsLowByteFirst) {
    WavHeaderData counting{};
    for (std::size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<std::uint8_t>(i);
    const WavHeader h = ParseWavHeader(counting);

    EXPECT_EQ(h.riffId, (WavTag{0, 1, 2, 3}));
    EXPECT_EQ(h.riffSize, 0x07060504u);
    EXPECT_EQ(h.waveId, (WavTag{8, 9, 10, 11}));
    EXPECT_EQ(h.fmtId, (WavTag{12, 13, 14, 15}));
    EXPECT_EQ(h.fmtSize, 0x13121110u);
    EXPECT_EQ(h.wFormatTag, 0x1514u);
    EXPECT_EQ(h.nChannels, 0x1716u);
    EXPECT_EQ(h.nSamplesPerSec, 0x1B1A1918u);
    EXPECT_EQ(h.nAvgBytesPerSec, 0x1F1E1D1Cu);
    EXPECT_EQ(h.nBlockAlign, 0x2120u);
    EXPECT_EQ(h.wBitsPerSample, 0x2322u);
    EXPECT_EQ(h.dataId, (WavTag{36, 37, 38, 39}));
    EXPECT_EQ(h.dataSize, 0x2B2A2928u);
    EXPECT_EQ(PackWavHeader(h), counting);
}

}  // namespace
