// Two channels measured against each other at one frequency: the phase and the
// gain of channel 2 against channel 1, which make the scope a one-frequency Bode
// meter (channel 1 a circuit's input, channel 2 its output).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "measure/signal_measures.h"

// Phase in degrees in (-180, 180], positive when channel 2 leads channel 1 (its
// peaks come first); gain 20 log10 of channel 2's amplitude over channel 1's.
struct ChannelPair {
    double PhaseDegrees = 0.0;
    double GainDb = 0.0;
};

// The cross-spectrum of two channels, sampled at the same instants, at `hertz`
// (the fundamental, found from channel 1's crossings) for samples taken at
// sampleRate. Each channel's component at that frequency is the Hann-windowed
// least-squares fit of a cosine, a sine and a constant: the windowed
// single-frequency DFT with the window's leakage from the mirror frequency and from
// the mean taken out, so a clean sine reads exactly whatever fraction of a period
// the screen holds (a plain windowed DFT is off by tenths of a degree with two or
// three periods on screen). The phase is arg(X2) - arg(X1), the gain
// 20 log10(|X2| / |X1|).
//
// No figure rather than a wrong one when:
// - there is no frequency, or it is not below half the sample rate;
// - the channels hold fewer than one whole period of it (or differ in length);
// - either channel's component swings less than SilentSwing (silence);
// - either channel's component carries less than a tenth of that channel's
//   varying power: the channel holds some other signal, not this frequency.
std::optional<ChannelPair> MeasureChannelPair(std::span<const std::int16_t> channel1,
                                              std::span<const std::int16_t> channel2,
                                              std::optional<double> hertz, double sampleRate);

// "+90.0°", "-135.0°", "0.0°", "+180.0°": one decimal, a sign on all but zero.
// Never "-180.0°": the two ends are one angle, named by the end in the range.
std::string PhaseText(double degrees);
// "-6.02 dB", "+3.10 dB", "0.00 dB".
std::string GainText(double decibels);

// One channel's line of the two-channel readout, after its label ("CH1"):
// frequency, peak to peak, RMS and mean, the levels in volts as ReadoutText writes
// them. It leaves out the period, so the line stays clear of the labels at the
// screen's right.
std::string ChannelReadoutText(const char* label, const std::optional<double>& hertz,
                               const std::optional<SignalLevels>& levels, double voltsPerUnit,
                               int voltDecimals);
// The pair's line: "CH2 vs CH1  phase +90.0°  gain -6.02 dB", dashes for no figure.
std::string PairReadoutText(const std::optional<ChannelPair>& pair);
