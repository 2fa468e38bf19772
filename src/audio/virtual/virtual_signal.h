// The signal the virtual capture devices deliver, and how it is read from the
// OSCILLOSCOPE_VIRTUAL_SIGNAL syntax (virtual_sound_system.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VirtualSignal {
    enum class Kind { Sine, Square, Silence, WavFile };
    Kind kind = Kind::Sine;
    double frequency = 440.0;              // Hz
    double amplitude = 0.5;                // fraction of full scale (32767)
    double phaseDegrees = 0.0;             // Sine, Square: where frame 0 starts in the cycle
    std::vector<std::int16_t> wavSamples;  // WavFile: played in a loop
};

// Reads a 16-bit PCM mono WAV file into a WavFile signal, through the WAV library
// (wav_reader.h): the file must have the canonical header, at any rate, and stay
// within its size limit. On failure returns false, leaves `signal` alone and puts
// the file's name and the reason into `error`.
bool LoadWavSignal(const std::string& path, VirtualSignal& signal, std::string& error);

// Parses the OSCILLOSCOPE_VIRTUAL_SIGNAL syntax (also that of _SIGNAL2).
bool ParseVirtualSignal(const std::string& text, VirtualSignal& signal, std::string& error);

// The second channel of a two-channel virtual input when none is chosen: a sine of
// the first channel's frequency at half its amplitude, 90 degrees ahead of it (an
// ellipse in XY); silence when the first channel is silence or a file.
VirtualSignal DefaultSecondChannel(const VirtualSignal& first);

// Sample `frame` of the signal at `rate`.
std::int16_t SignalSampleAt(const VirtualSignal& signal, std::uint64_t frame, std::uint32_t rate);
