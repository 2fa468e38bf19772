/*
 * Converts between the fields of a WAV header and its 44 bytes. MakeWavHeader fills the fields
 * from a rate and a data size, PackWavHeader writes them out and ParseWavHeader reads them back.
 * Both directions run through a small cursor class whose position moves on with each call, so the
 * order of the calls is the file layout: a field moved in one function must move in the other too.
 */
#include "wav/wav_header.h"

namespace {

// Writes little-endian fields one after the other.
class HeaderPacker {
  public:
    explicit HeaderPacker(WavHeaderData& out) : out_(out) {}

    void Tag(const WavTag& tag) {
        for (char c : tag) out_[at_++] = static_cast<std::uint8_t>(c);
    }
    void U16(std::uint16_t value) {
        // The cast keeps the lowest 8 bits, so 0x1234 is stored as 34 12.
        out_[at_++] = static_cast<std::uint8_t>(value);
        out_[at_++] = static_cast<std::uint8_t>(value >> 8);
    }
    void U32(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            out_[at_++] = static_cast<std::uint8_t>(value >> shift);
    }

  private:
    WavHeaderData& out_;
    // Index of the next byte. Indexing is unchecked, so the calls must add up to 44 bytes: four
    // tags (16), five U32 (20) and four U16 (8).
    std::size_t at_ = 0;
};

// Reads little-endian fields one after the other.
class HeaderParser {
  public:
    explicit HeaderParser(std::span<const std::uint8_t, WavHeaderBytes> in) : in_(in) {}

    WavTag Tag() {
        WavTag tag{};
        for (char& c : tag) c = static_cast<char>(in_[at_++]);
        return tag;
    }
    std::uint16_t U16() {
        const auto low = static_cast<std::uint16_t>(in_[at_++]);
        const auto high = static_cast<std::uint16_t>(in_[at_++]);
        return static_cast<std::uint16_t>(low | (high << 8));
    }
    std::uint32_t U32() {
        std::uint32_t value = 0;
        // Each byte is widened to unsigned before the shift, so that a top byte of 0x80 or more
        // does not land in the sign bit of an int.
        for (int shift = 0; shift < 32; shift += 8) value |= std::uint32_t{in_[at_++]} << shift;
        return value;
    }

  private:
    std::span<const std::uint8_t, WavHeaderBytes> in_;
    std::size_t at_ = 0;
};

}  // namespace

WavHeader MakeWavHeader(std::uint32_t samplesPerSec, std::uint32_t dataBytes) {
    WavHeader h;
    h.riffId = WavRiffTag;
    // 1000 data bytes give 1036. A sum above 32 bits would wrap silently, hence the limit on
    // dataBytes.
    h.riffSize = WavRiffOverhead + dataBytes;
    h.waveId = WavWaveTag;
    h.fmtId = WavFmtTag;
    h.fmtSize = WavFmtChunkBytes;
    h.wFormatTag = WavPcmFormatTag;
    h.nChannels = WavChannels;
    h.nSamplesPerSec = samplesPerSec;
    h.nAvgBytesPerSec = samplesPerSec * WavBlockAlign;
    h.nBlockAlign = WavBlockAlign;
    h.wBitsPerSample = WavBitsPerSample;
    h.dataId = WavDataTag;
    h.dataSize = dataBytes;
    return h;
}

WavHeaderData PackWavHeader(const WavHeader& header) {
    WavHeaderData out{};
    HeaderPacker p(out);
    p.Tag(header.riffId);
    p.U32(header.riffSize);
    p.Tag(header.waveId);
    p.Tag(header.fmtId);
    p.U32(header.fmtSize);
    p.U16(header.wFormatTag);
    p.U16(header.nChannels);
    p.U32(header.nSamplesPerSec);
    p.U32(header.nAvgBytesPerSec);
    p.U16(header.nBlockAlign);
    p.U16(header.wBitsPerSample);
    p.Tag(header.dataId);
    p.U32(header.dataSize);
    return out;
}

// Takes the fields as they stand and checks none of them, neither tags nor sizes.
WavHeader ParseWavHeader(std::span<const std::uint8_t, WavHeaderBytes> bytes) {
    HeaderParser p(bytes);
    WavHeader h;
    h.riffId = p.Tag();
    h.riffSize = p.U32();
    h.waveId = p.Tag();
    h.fmtId = p.Tag();
    h.fmtSize = p.U32();
    h.wFormatTag = p.U16();
    h.nChannels = p.U16();
    h.nSamplesPerSec = p.U32();
    h.nAvgBytesPerSec = p.U32();
    h.nBlockAlign = p.U16();
    h.wBitsPerSample = p.U16();
    h.dataId = p.Tag();
    h.dataSize = p.U32();
    return h;
}
