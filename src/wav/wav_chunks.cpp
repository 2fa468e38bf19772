#include "wav/wav_chunks.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::uint64_t RiffHeaderBytes = 12;
constexpr std::uint64_t ChunkHeaderBytes = 8;
constexpr std::uint32_t UnknownSize = 0xFFFF'FFFFu;
constexpr std::uint32_t ExtensibleFmtBytes = 40;

// The 14 bytes that follow the tag in a standard sub-format GUID
// (tag-0000-0010-8000-00AA00389B71).
constexpr std::array<std::uint8_t, 14> StandardGuidTail = {
    0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}
WavTag Tag(const std::uint8_t* p) {
    return {static_cast<char>(p[0]), static_cast<char>(p[1]), static_cast<char>(p[2]),
            static_cast<char>(p[3])};
}

bool ReadAt(std::istream& in, std::uint64_t offset, std::uint8_t* into, std::size_t bytes) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(bytes));
    return in.gcount() == static_cast<std::streamsize>(bytes);
}

std::uint64_t Padded(std::uint64_t size) {
    return size + (size & 1);
}

bool PlausibleId(const WavTag& id) {
    return std::all_of(id.begin(), id.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// True when the bytes from `from` to the end are whole chunks: a data chunk of size 0
// followed by them really is empty. Anything else after it is the sound of a writer
// that never came back to fill in the size.
bool WholeChunksToEnd(std::istream& in, std::uint64_t from, std::uint64_t end) {
    while (from < end) {
        std::array<std::uint8_t, ChunkHeaderBytes> head{};
        if (end - from < ChunkHeaderBytes || !ReadAt(in, from, head.data(), head.size()))
            return false;
        if (!PlausibleId(Tag(head.data()))) return false;
        const std::uint64_t next = from + ChunkHeaderBytes + U32(head.data() + 4);
        // The last chunk's pad byte may be missing.
        if (next > end) return false;
        from = Padded(next) == end + 1 ? end : Padded(next);
    }
    return true;
}

// Reads the fmt chunk's fields into the header; false when it is too short for them.
bool ParseFmt(std::istream& in, std::uint64_t at, std::uint32_t size, WavHeader& header) {
    std::array<std::uint8_t, ExtensibleFmtBytes> fmt{};
    if (size < WavFmtChunkBytes) return false;
    const std::size_t take = std::min<std::size_t>(size, fmt.size());
    if (!ReadAt(in, at, fmt.data(), take)) return false;
    header.fmtId = WavFmtTag;
    header.fmtSize = size;
    header.wFormatTag = U16(&fmt[0]);
    header.nChannels = U16(&fmt[2]);
    header.nSamplesPerSec = U32(&fmt[4]);
    header.nAvgBytesPerSec = U32(&fmt[8]);
    header.nBlockAlign = U16(&fmt[12]);
    header.wBitsPerSample = U16(&fmt[14]);
    if (header.wFormatTag != WavExtensibleFormatTag) return true;
    // cbSize (16), valid bits (18), channel mask (20), sub-format GUID (24).
    if (size < ExtensibleFmtBytes || U16(&fmt[16]) < ExtensibleFmtBytes - 18) return false;
    if (std::equal(StandardGuidTail.begin(), StandardGuidTail.end(), fmt.begin() + 26))
        header.wFormatTag = U16(&fmt[24]);
    return true;
}

std::string Bytes(std::uint64_t n) {
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

}  // namespace

WavChunkWalk WalkWavChunks(std::istream& in, std::uint64_t fileBytes) {
    WavChunkWalk walk;
    if (fileBytes < WavHeaderBytes) {
        walk.check = WavReadCheck::ShortHeader;
        return walk;
    }
    std::array<std::uint8_t, RiffHeaderBytes> riff{};
    if (!ReadAt(in, 0, riff.data(), riff.size())) return walk;
    WavHeader& h = walk.header;
    h.riffId = Tag(&riff[0]);
    h.riffSize = U32(&riff[4]);
    h.waveId = Tag(&riff[8]);
    if (h.riffId != WavRiffTag || h.waveId != WavWaveTag) {
        walk.check = WavReadCheck::NotRiffWave;
        return walk;
    }

    bool fmtFound = false;
    bool dataFound = false;
    std::uint64_t at = RiffHeaderBytes;
    while (!(fmtFound && dataFound) && fileBytes - at >= ChunkHeaderBytes) {
        std::array<std::uint8_t, ChunkHeaderBytes> head{};
        if (!ReadAt(in, at, head.data(), head.size())) return walk;
        const WavTag id = Tag(&head[0]);
        const std::uint32_t size = U32(&head[4]);
        const std::uint64_t body = at + ChunkHeaderBytes;
        const std::uint64_t left = fileBytes - body;
        if (id == WavDataTag && !dataFound) {
            dataFound = true;
            h.dataId = WavDataTag;
            walk.dataOffset = body;
            const bool unknown =
                size == UnknownSize || (size == 0 && !WholeChunksToEnd(in, body, fileBytes));
            if (unknown) {
                // The sound runs to the end of the file, and nothing follows it.
                h.dataSize =
                    static_cast<std::uint32_t>(std::min<std::uint64_t>(left, UnknownSize - 1));
                if (!fmtFound) break;
                continue;
            }
            if (size > left) {
                walk.check = WavReadCheck::DataBeyondFile;
                walk.why = "the data chunk says " + Bytes(size) + " of sound, but the file ends " +
                           Bytes(left) + " after its start";
                return walk;
            }
            h.dataSize = size;
        } else if (size > left) {
            // A chunk running past the end after the sound is trailing rubbish, which
            // was never read; before it, the file is cut short.
            if (dataFound && id != WavFmtTag) break;
            walk.check = WavReadCheck::ChunkBeyondFile;
            walk.why = "the \"" + std::string(id.begin(), id.end()) + "\" chunk says " +
                       Bytes(size) + ", but the file ends " + Bytes(left) + " after its start";
            return walk;
        } else if (id == WavFmtTag && !fmtFound) {
            if (!ParseFmt(in, body, size, h)) {
                walk.check = in.bad() ? WavReadCheck::ReadFailed : WavReadCheck::NotCanonical;
                return walk;
            }
            fmtFound = true;
        }
        const std::uint64_t next = Padded(body + size);
        if (next >= fileBytes) break;
        at = next;
    }
    if (!fmtFound) {
        walk.check = WavReadCheck::NotCanonical;
    } else if (!dataFound) {
        walk.check = WavReadCheck::NoDataChunk;
    } else {
        walk.check = WavReadCheck::Accepted;
    }
    return walk;
}
