// Reads a canonical 16-bit mono WAV file, as the writer makes it, into new memory.
// The file is checked before anything is handed over; a refused file leaves the
// caller's values alone, and the result says which check refused it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "wav/wav_header.h"

// The largest sound accepted: 600 seconds at 190,000 Hz, the longest recording the
// program makes.
inline constexpr std::uint32_t MaxWavDataBytes = 228'000'000;

// The checks, in about the order they are made. Every refusal gets the same message
// (WavLoadFailedMessage); the check is there for logs and tests.
enum class WavReadCheck {
    Accepted,
    CannotOpen,       // the file cannot be opened for reading
    ShortHeader,      // the file ends before the 44 header bytes
    NotRiffWave,      // no "RIFF" at 0 or no "WAVE" at 8
    NotCanonical,     // no "fmt " at 12 with size 16, or no "data" at 36
    NotPcm,           // wFormatTag is not 1
    NotMono,          // nChannels is not 1
    Not16Bit,         // wBitsPerSample is not 16
    WrongBlockAlign,  // nBlockAlign is not 2
    RateNotAccepted,  // nSamplesPerSec is not one of the accepted rates
    DataTooLarge,     // the data size is above MaxWavDataBytes
    DataBeyondFile,   // the file ends before 44 + data size bytes
    NoMemory,         // no memory for the sound
    ReadFailed,       // the system reported an error while reading (header or sound)
    CloseFailed,      // closing the file failed
};

// A short English name of the check, such as "not mono".
std::string_view WavReadCheckText(WavReadCheck check);

struct WavReadResult {
    WavReadCheck check = WavReadCheck::CannotOpen;
    // The header as read; all zero when fewer than 44 bytes could be read.
    WavHeader header{};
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

// Reads `path`, used whole and never cut. A file is accepted when its header is the
// canonical one for 16-bit mono PCM at one of `acceptedRates`, and the file holds all
// the data bytes that the header promises (bytes after them are ignored).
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

// The message of a refused load: "error - sorry, cannot open this file " followed by
// the file name in double quotes.
inline constexpr std::string_view WavLoadFailedText = "error - sorry, cannot open this file ";
std::string WavLoadFailedMessage(std::string_view fileName);
