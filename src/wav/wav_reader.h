// Reads a 16-bit mono PCM WAV file into new memory: the writer's canonical layout,
// or any other chunk layout that WalkWavChunks takes. The file is checked before
// anything is handed over; a refused file leaves the caller's values alone, and the
// result says which check refused it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "wav/wav_chunks.h"
#include "wav/wav_header.h"

// The largest sound accepted: 600 seconds at 192,000 Hz, the longest recording the
// program makes.
inline constexpr std::uint32_t MaxWavDataBytes = 230'400'000;
// Why a longer sound is refused.
inline constexpr std::string_view WavTooLongWhy =
    "its sound is longer than the longest recording, 600 seconds at 192000 Hz";

// A short English name of the check, such as "not mono".
std::string_view WavReadCheckText(WavReadCheck check);

struct WavReadResult {
    WavReadCheck check = WavReadCheck::CannotOpen;
    // The fields as the chunk walk found them (see WavChunkWalk); all zero when
    // fewer than 44 bytes could be read.
    WavHeader header{};
    // For a size that does not fit the file, why, in words; empty otherwise.
    std::string why;
    // The sound, only when the file was accepted: whole 16-bit samples, so an odd
    // data size loses its last byte. Null with soundBytes 0 otherwise, and also for
    // an accepted file without sound.
    std::unique_ptr<std::uint8_t[]> sound;
    std::uint32_t soundBytes = 0;

    bool Accepted() const { return check == WavReadCheck::Accepted; }

    // The length in seconds from the rate and block align.
    double Seconds() const;
    // The length in seconds from nAvgBytesPerSec, as the load's status line gives
    // it; from rate and block align when nAvgBytesPerSec is 0.
    double StatusSeconds() const;
};

// Reads `path`, used whole and never cut. A file is accepted when its format is
// 16-bit mono PCM at one of `acceptedRates` and the file holds all the data bytes
// that the data chunk promises (bytes after them are ignored).
WavReadResult ReadWavFile(const std::filesystem::path& path,
                          std::span<const std::int32_t> acceptedRates);

// Memory for `bytes` bytes of sound that the reader fills; null when it cannot be had.
using WavSoundMemory = std::function<std::uint8_t*(std::uint32_t bytes)>;

// Reads as above, but the sound goes straight into the memory that `memory` gives
// (asked once, only after every header check passed and only for a data size above
// 0), so that the caller holds it in a block of its own without a second copy. The
// result's `sound` stays null; a refused file may have filled part of that memory.
WavReadResult ReadWavFile(const std::filesystem::path& path,
                          std::span<const std::int32_t> acceptedRates,
                          const WavSoundMemory& memory);

// Reads as above, accepting every rate above 0, for a caller that plays the samples
// at a rate of its own (the virtual capture device loops them at any rate). The
// program's own load keeps to its list of rates.
WavReadResult ReadWavFileAtAnyRate(const std::filesystem::path& path, const WavSoundMemory& memory);

// The most samples one block of ReadWavFileInBlocks holds (256 KiB of sound).
inline constexpr std::uint32_t WavBlockSamples = 131'072;

// Takes one block of the sound as it is read: whole samples, in file order.
using WavBlockVisitor = std::function<void(std::span<const std::int16_t> samples)>;

// Reads with the checks of ReadWavFileAtAnyRate, but hands the sound over block by
// block through one buffer, so that a sound of any length is read in the same small
// memory. A file refused part way (it ends early, a read fails) has had its first
// blocks visited; the result says it was refused.
WavReadResult ReadWavFileInBlocks(const std::filesystem::path& path,
                                  const WavBlockVisitor& visit);

// Takes the whole sound at once.
using WavMappedVisitor = std::function<void(std::span<const std::int16_t> samples)>;

// Reads with the checks of ReadWavFileAtAnyRate and hands the whole sound over in
// one span that lies in the file's own pages (mapped, not copied): a caller that
// passes over it more than once reads the file from the disk once, in no memory of
// its own. The span is valid only during the call. `visit` must hold no object with
// a destructor of its own on its stack: when another program cuts the file short
// under it, the pass is stopped where it reads beyond the new end, and the result
// says DataBeyondFile.
WavReadResult ReadWavFileMapped(const std::filesystem::path& path, const WavMappedVisitor& visit);

// The message of a refused load: "error - sorry, cannot open this file " followed by
// the file name in double quotes.
inline constexpr std::string_view WavLoadFailedText = "error - sorry, cannot open this file ";
std::string WavLoadFailedMessage(std::string_view fileName);
// The same, followed by ": " and why, when there is a why.
std::string WavLoadFailedMessage(std::string_view fileName, std::string_view why);
