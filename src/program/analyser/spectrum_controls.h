// The analyser views' settings as the tool column's buttons change them, each
// click one step, and the captions that show them.
#pragma once

#include <array>
#include <string>

struct Program;

// The level ranges and the counts of spectra averaged that the buttons offer.
inline constexpr std::array<double, 6> LevelRanges = {60.0, 80.0, 100.0, 120.0, 140.0, 160.0};
inline constexpr std::array<int, 4> AverageCounts = {4, 8, 16, 32};

// 1,024 -> 2,048 -> ... -> 65,536 -> 1,024 points.
void CycleFftSize(Program& program);
// Rectangular -> Hann -> Blackman-Harris -> flat-top -> rectangular.
void CycleFftWindow(Program& program);
// Linear <-> logarithmic frequency axis.
void ToggleLogFrequency(Program& program);
// The level range below the top: 60 -> 80 -> 100 -> 120 -> 140 -> 160 -> 60 dB.
void CycleLevelRange(Program& program);
// Off -> exponential 4, 8, 16, 32 -> linear mean of 4, 8, 16, 32 -> off.
void CycleAveraging(Program& program);
void TogglePeakHold(Program& program);
void ResetPeakHoldClick(Program& program);

// True in the spectrum and spectrogram views, where their controls show.
bool AnalyserViewShown(const Program& program);

std::string ViewCaption(const Program& program);  // "View: scope"
std::string FftSizeCaption(const Program& program);  // "8192 pt"
std::string FftWindowCaption(const Program& program);  // "Hann"
std::string FrequencyAxisCaption(const Program& program);  // "Lin Hz" / "Log Hz"
std::string LevelRangeCaption(const Program& program);  // "120 dB"
std::string AveragingCaption(const Program& program);  // "Avg off", "Exp 8", "Mean 8"
std::string PeakHoldCaption(const Program& program);  // "Hold off" / "Hold on"
