// Walks the chunks of a RIFF WAVE file as other programs write them: "fmt " and
// "data" wherever they are, every other chunk (LIST, fact, bext, cue, ...) skipped
// with its pad byte. The sizes are checked against the file, never trusted: the RIFF
// size is ignored (streaming writers leave it wrong), and a data size of 0 or
// 0xFFFFFFFF in the last chunk means "to the end of the file". Our own writer's
// canonical 44-byte layout is one case among these.
#pragma once

#include <cstdint>
#include <istream>
#include <string>

#include "wav/wav_header.h"

// The checks of a read, in about the order they are made.
enum class WavReadCheck {
    Accepted,
    CannotOpen,       // the file cannot be opened for reading
    ShortHeader,      // the file ends before 44 bytes, the least a WAV file holds
    NotRiffWave,      // no "RIFF" at 0 or no "WAVE" at 8
    NotCanonical,     // no "fmt " chunk, or one too short for its format
    NoDataChunk,      // the chunks end before a "data" chunk
    ChunkBeyondFile,  // a chunk before the sound runs past the end of the file
    NotPcm,           // neither PCM nor extensible with the PCM sub-format
    NotMono,          // nChannels is not 1
    Not16Bit,         // wBitsPerSample is not 16
    WrongBlockAlign,  // nBlockAlign is not 2
    RateNotAccepted,  // nSamplesPerSec is not one of the accepted rates
    DataTooLarge,     // the data size is above MaxWavDataBytes
    DataBeyondFile,   // the data size runs past the end of the file
    NoMemory,         // no memory for the sound
    ReadFailed,       // the system reported an error while reading (header or sound)
    CloseFailed,      // closing the file failed
};

inline constexpr std::uint16_t WavExtensibleFormatTag = 0xFFFE;
inline constexpr std::uint16_t WavFloatFormatTag = 3;

// What the walk found.
struct WavChunkWalk {
    // Accepted when fmt and data were found and fit the file; otherwise the
    // structural check that failed (NotRiffWave, NotCanonical, NoDataChunk,
    // ChunkBeyondFile, DataBeyondFile, ShortHeader, ReadFailed).
    WavReadCheck check = WavReadCheck::ReadFailed;
    // The fields as found. wFormatTag is the sub-format's tag for an extensible
    // file whose sub-format is one of the standard ones (1 for PCM, 3 for float),
    // else as written; dataSize is the number of sound bytes the file holds after
    // the rules above (never more than the file has).
    WavHeader header{};
    // Where the sound starts in the file.
    std::uint64_t dataOffset = 0;
    // Why a size was refused, in words, for the user ("the data chunk says ...").
    std::string why;
};

// Walks the file that `in` reads, which is `fileBytes` long, from its start.
WavChunkWalk WalkWavChunks(std::istream& in, std::uint64_t fileBytes);
