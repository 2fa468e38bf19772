/*
 * Loads the sound of a WAV file after checking its chunks and format. Every public read goes
 * through ReadChecked, which opens the file, walks its chunks, checks the format, seeks to the
 * sound and then calls a SoundReader. The public functions differ only in the rates they accept
 * and in that SoundReader: into memory in one piece, block by block, or mapped. The first check
 * that fails ends the read and is reported in the result, and soundBytes is set only after the
 * last step has passed.
 */
#include "wav/wav_reader.h"

#include <algorithm>
#include <bit>
#include <fstream>
#include <new>
#include <optional>
#include <system_error>
#include <vector>

#include "samples/large_pages.h"
#include "wav/mapped_sound.h"

namespace {

// The rates a read accepts: those listed, or every rate above 0 when none are.
using RateRule = std::optional<std::span<const std::int32_t>>;

// No list and an empty list differ: without a list every rate above 0 passes, with an empty one
// none does. The test for a positive entry comes before the cast, because -1 would otherwise turn
// into 4294967295 and match a header holding that rate.
bool RateAccepted(std::uint32_t rate, const RateRule& acceptedRates) {
    if (!acceptedRates) return rate > 0;
    return std::any_of(acceptedRates->begin(), acceptedRates->end(), [&](std::int32_t accepted) {
        return accepted > 0 && static_cast<std::uint32_t>(accepted) == rate;
    });
}

// The first check of the format that fails, or Accepted.
WavReadCheck CheckFormat(const WavHeader& h, const RateRule& acceptedRates) {
    // The order decides which reason the user sees when several checks fail: a stereo file of 8
    // bits is reported as NotMono. The size comes last, so DataTooLarge implies that the rest of
    // the format was fine.
    if (h.wFormatTag != WavPcmFormatTag) return WavReadCheck::NotPcm;
    if (h.nChannels != WavChannels) return WavReadCheck::NotMono;
    if (h.wBitsPerSample != WavBitsPerSample) return WavReadCheck::Not16Bit;
    if (h.nBlockAlign != WavBlockAlign) return WavReadCheck::WrongBlockAlign;
    if (!RateAccepted(h.nSamplesPerSec, acceptedRates)) return WavReadCheck::RateNotAccepted;
    // Exactly 230,400,000 bytes still pass.
    if (h.dataSize > MaxWavDataBytes) return WavReadCheck::DataTooLarge;
    return WavReadCheck::Accepted;
}

// The length of the file that `in` reads; nothing when it has none to ask for.
std::optional<std::uint64_t> FileBytes(std::ifstream& in) {
    // A seek does nothing on a stream whose fail flag is set, so the flags are cleared before each
    // of the two seeks. The stream is left at the start of the file, not where the caller had it.
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    in.clear();
    in.seekg(0);
    if (end < 0) return std::nullopt;
    return static_cast<std::uint64_t>(end);
}

// Reads exactly `bytes` bytes, in pieces of a few megabytes that bypass the
// stream's own buffer (one read call of hundreds of megabytes is slower on some
// kernels than the same bytes in pieces).
bool ReadAll(std::ifstream& in, std::uint8_t* into, std::size_t bytes) {
    constexpr std::size_t Piece = std::size_t{4} << 20;
    while (bytes > 0) {
        const std::size_t now = std::min(bytes, Piece);
        in.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(now));
        // A short read counts as a failure even though some bytes have already been stored at
        // `into`. The stream's flags stay as they are, for FailedReadCheck to tell the cause.
        if (in.gcount() != static_cast<std::streamsize>(now)) return false;
        into += now;
        bytes -= now;
    }
    return true;
}

// Must be asked before the flags are cleared. Reaching the end of the file sets only the eof and
// fail flags, while an input error sets the bad flag; so bad means a failed read, and anything
// else means the file was too short, which the caller names in its own terms.
WavReadCheck FailedReadCheck(const std::ifstream& in, WavReadCheck shortFile) {
    return in.bad() ? WavReadCheck::ReadFailed : shortFile;
}

// Reads the `dataBytes` bytes of sound after the header from `in`; Accepted or the
// check that failed.
using SoundReader = std::function<WavReadCheck(std::ifstream& in, std::uint32_t dataBytes)>;

// The sound into the memory that `memory` gives, in one piece.
SoundReader IntoMemory(const WavSoundMemory& memory) {
    // Holds a reference, not a copy, so the returned reader must not outlive `memory`. The callers
    // in ReadWavFile pass it on within the same expression.
    return [&memory](std::ifstream& in, std::uint32_t dataBytes) {
        std::uint8_t* into = memory(dataBytes);
        if (into == nullptr) return WavReadCheck::NoMemory;
        if (!ReadAll(in, into, dataBytes)) {
            return FailedReadCheck(in, WavReadCheck::DataBeyondFile);
        }
        return WavReadCheck::Accepted;
    };
}

// The sound block by block through one buffer of WavBlockSamples samples.
SoundReader InBlocks(const WavBlockVisitor& visit) {
    return [&visit](std::ifstream& in, std::uint32_t dataBytes) {
        std::vector<std::int16_t> samples(WavBlockSamples);
        // The bytes go straight into the samples' memory.
        auto* const bytes = reinterpret_cast<std::uint8_t*>(samples.data());
        const auto blockBytes = static_cast<std::uint32_t>(samples.size() * WavBlockAlign);
        std::uint32_t left = dataBytes;
        while (left > 0) {
            // With 600,001 bytes of sound the pieces are 262,144, 262,144 and 75,713 bytes. A full
            // block is even, so only the last piece can hold an odd byte; here it gives 37,856
            // samples.
            const std::uint32_t now = std::min(left, blockBytes);
            if (!ReadAll(in, bytes, now)) return FailedReadCheck(in, WavReadCheck::DataBeyondFile);
            left -= now;
            // Half a sample at the end is no sound.
            const std::size_t count = now / WavBlockAlign;
            // Little-endian in the file whatever the host.
            if constexpr (std::endian::native != std::endian::little) {
                // Works in place: both bytes of a sample are fetched before the sample is stored
                // over them.
                for (std::size_t i = 0; i < count; ++i) {
                    const auto low = bytes[2 * i];
                    const auto high = bytes[2 * i + 1];
                    samples[i] =
                        static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
                }
            }
            // A data size of 1 leaves no whole sample, and the visitor is not called with an empty
            // span.
            if (count > 0) visit(std::span<const std::int16_t>(samples.data(), count));
        }
        return WavReadCheck::Accepted;
    };
}

// The whole sound at once, where it lies in the file (mapped, not copied); a
// host that is not little-endian takes it block by block into memory instead.
SoundReader Mapped(const std::filesystem::path& path, const WavMappedVisitor& visit) {
    return [&path, &visit](std::ifstream& in, std::uint32_t dataBytes) {
        // ReadChecked has already moved the stream to the sound, so its position is the offset to
        // map. A failed seek shows here as -1.
        const std::streamoff offset = in.tellg();
        if (offset < 0) return WavReadCheck::ReadFailed;
        const std::size_t count = dataBytes / WavBlockAlign;
        if constexpr (std::endian::native == std::endian::little) {
            // The mapping lives until this branch returns, which is why the span handed to `visit`
            // is valid only during the call.
            const MappedSound sound(path, static_cast<std::uint64_t>(offset), count * WavBlockAlign);
            if (!sound.Mapped()) return WavReadCheck::ReadFailed;
            const std::span<const std::uint8_t> bytes = sound.Bytes();
            const std::span<const std::int16_t> samples(
                reinterpret_cast<const std::int16_t*>(bytes.data()), count);
            // False means the pass was stopped part way because the file had become shorter, so
            // the visitor may have seen only part of the sound.
            if (!RunGuardedAgainstCutFile([&] { visit(samples); })) {
                return WavReadCheck::DataBeyondFile;
            }
            return WavReadCheck::Accepted;
        } else {
            std::vector<std::int16_t> samples;
            // The full size is known, so the blocks are appended without the vector growing and
            // copying itself.
            samples.reserve(count);
            // The temporary visitor that InBlocks refers to lives to the end of this full
            // expression, so the reader has to be called right here and not stored for later.
            const WavReadCheck check = InBlocks([&](std::span<const std::int16_t> block) {
                samples.insert(samples.end(), block.begin(), block.end());
            })(in, dataBytes);
            if (check == WavReadCheck::Accepted) visit(samples);
            return check;
        }
    };
}

WavReadResult ReadChecked(const std::filesystem::path& path, const RateRule& acceptedRates,
                          const SoundReader& readSound) {
    WavReadResult result;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        result.check = WavReadCheck::CannotOpen;
        return result;
    }

    WavHeaderData headerBytes{};
    // These bytes only prove that the file holds at least 44; the fields themselves come from the
    // chunk walk, which starts again from the beginning.
    if (!ReadAll(in, headerBytes.data(), headerBytes.size())) {
        result.check = FailedReadCheck(in, WavReadCheck::ShortHeader);
        return result;
    }
    const std::optional<std::uint64_t> fileBytes = FileBytes(in);
    if (!fileBytes) {
        result.check = WavReadCheck::ReadFailed;
        return result;
    }
    WavChunkWalk walk = WalkWavChunks(in, *fileBytes);
    // The header and the reason are passed on even when the walk refused the file, so that the
    // caller can show what was found.
    result.header = walk.header;
    result.check = walk.check;
    result.why = std::move(walk.why);
    if (result.check != WavReadCheck::Accepted) return result;
    result.check = CheckFormat(result.header, acceptedRates);
    if (result.check == WavReadCheck::DataTooLarge) {
        result.why = WavTooLongWhy;
    }
    if (result.check != WavReadCheck::Accepted) return result;

    const std::uint32_t dataBytes = result.header.dataSize;
    // A fail flag left over from the walk would make the seek do nothing, and the sound would be
    // read from the wrong place.
    in.clear();
    in.seekg(static_cast<std::streamoff>(walk.dataOffset));
    // A file without sound is still accepted, but no memory is asked for and no visitor is called.
    if (dataBytes > 0) {
        result.check = readSound(in, dataBytes);
        if (result.check != WavReadCheck::Accepted) return result;
    }
    in.close();
    // close() reports its failure only through the stream's fail flag. Returning here leaves
    // soundBytes at 0, although the sound has already been handed over.
    if (in.fail()) {
        result.check = WavReadCheck::CloseFailed;
        return result;
    }

    // Half a sample at the end is no sound; everything downstream counts whole samples.
    result.soundBytes = dataBytes - dataBytes % WavBlockAlign;
    return result;
}

}  // namespace

WavReadResult ReadWavFile(const std::filesystem::path& path,
                          std::span<const std::int32_t> acceptedRates,
                          const WavSoundMemory& memory) {
    return ReadChecked(path, acceptedRates, IntoMemory(memory));
}

WavReadResult ReadWavFileAtAnyRate(const std::filesystem::path& path,
                                   const WavSoundMemory& memory) {
    return ReadChecked(path, std::nullopt, IntoMemory(memory));
}

WavReadResult ReadWavFileInBlocks(const std::filesystem::path& path, const WavBlockVisitor& visit) {
    return ReadChecked(path, std::nullopt, InBlocks(visit));
}

WavReadResult ReadWavFileMapped(const std::filesystem::path& path, const WavMappedVisitor& visit) {
    return ReadChecked(path, std::nullopt, Mapped(path, visit));
}

WavReadResult ReadWavFile(const std::filesystem::path& path,
                          std::span<const std::int32_t> acceptedRates) {
    // Owns the buffer while the read runs. The lambda fills it by reference, and if the file is
    // refused it is freed on return.
    std::unique_ptr<std::uint8_t[]> sound;
    WavReadResult result =
        ReadWavFile(path, acceptedRates, [&sound](std::uint32_t bytes) -> std::uint8_t* {
            try {
                // Leaves the bytes uninitialised, which saves a pass over memory that the read
                // overwrites anyway.
                sound = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
            } catch (const std::bad_alloc&) {
                // Null becomes the result NoMemory in IntoMemory, so a lack of memory is reported
                // like any other refusal and not thrown.
                return nullptr;
            }
            // The read writes every page at once; large pages save most of its faults.
            AdviseLargePages(sound.get(), bytes);
            return sound.get();
        });
    if (result.Accepted() && result.soundBytes > 0) result.sound = std::move(sound);
    return result;
}

double WavReadResult::Seconds() const {
    // Computed in double, so a large rate cannot overflow. At 48000 Hz and block align 2, 96,000
    // bytes give 1 second; a header left at zero gives 0.
    const double bytesPerSecond = static_cast<double>(header.nSamplesPerSec) * header.nBlockAlign;
    return bytesPerSecond > 0 ? soundBytes / bytesPerSecond : 0.0;
}

double WavReadResult::StatusSeconds() const {
    // CheckFormat does not look at nAvgBytesPerSec, so an accepted file may hold 0 here, or a
    // value that makes this length differ from Seconds().
    if (header.nAvgBytesPerSec == 0) return Seconds();
    return soundBytes / static_cast<double>(header.nAvgBytesPerSec);
}

std::string_view WavReadCheckText(WavReadCheck check) {
    switch (check) {
        case WavReadCheck::Accepted:
            return "accepted";
        case WavReadCheck::CannotOpen:
            return "cannot open";
        case WavReadCheck::ShortHeader:
            return "short header";
        case WavReadCheck::NotRiffWave:
            return "not a RIFF WAVE file";
        case WavReadCheck::NotCanonical:
            return "no usable fmt chunk";
        case WavReadCheck::NoDataChunk:
            return "no data chunk";
        case WavReadCheck::ChunkBeyondFile:
            return "a chunk beyond the file";
        case WavReadCheck::NotPcm:
            return "not PCM";
        case WavReadCheck::NotMono:
            return "not mono";
        case WavReadCheck::Not16Bit:
            return "not 16 bits";
        case WavReadCheck::WrongBlockAlign:
            return "wrong block align";
        case WavReadCheck::RateNotAccepted:
            return "rate not accepted";
        case WavReadCheck::DataTooLarge:
            return "data too large";
        case WavReadCheck::DataBeyondFile:
            return "data beyond the file";
        case WavReadCheck::NoMemory:
            return "no memory";
        case WavReadCheck::ReadFailed:
            return "read failed";
        case WavReadCheck::CloseFailed:
            return "close failed";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so that
    // compilers can warn when a new check lacks its text.
    return "unknown";
}

std::string WavLoadFailedMessage(std::string_view fileName, std::string_view why) {
    std::string message = WavLoadFailedMessage(fileName);
    if (!why.empty()) {
        message += ": ";
        message += why;
    }
    return message;
}

std::string WavLoadFailedMessage(std::string_view fileName) {
    std::string message(WavLoadFailedText);
    message += '"';
    message += fileName;
    message += '"';
    return message;
}
