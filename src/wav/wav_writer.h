// Writes a block of 16-bit mono sound as a canonical WAV file: the 44-byte header,
// then the sound bytes unchanged. Each step is checked, and the first one that fails
// is reported so that the caller can name it in its message.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

enum class WavWriteStep {
    None,         // all written, flushed and closed
    Create,       // the file could not be created or replaced (or the sound is too
                  // long for a WAV header; nothing is created then)
    HeaderWrite,  // the 44 header bytes were not all written
    SoundWrite,   // the sound bytes were not all written (a full disk, for one)
    Close,        // everything was written, but flushing or closing failed
};

// Writes the header for `samplesPerSec` (the recording's own rate) and `sound` to
// `path`, replacing any file of that name. The path is used whole, never cut. After a
// failed write the file is still closed, and whatever was written stays.
WavWriteStep WriteWavFile(const std::filesystem::path& path, std::uint32_t samplesPerSec,
                          std::span<const std::uint8_t> sound);

// The two writers of the program: the whole recording, and a block (the span between
// the marks). Their messages differ for a failed write.
enum class WavWriter { Recording, Block };

// The text of the message box for a failed step; the file name follows it directly.
// Empty for WavWriteStep::None.
std::string_view WavWriteErrorText(WavWriter writer, WavWriteStep step);
