// The two edits of the marked middle of a recording, done in place on its samples.
// B is the begin mark and E the end mark, both sample indices; every index is
// formed in 64 bits, and an edit acts only when both marks lie inside the samples,
// so marks in either order and near either end never reach outside them.
#pragma once

#include <cstdint>
#include <span>

enum class MiddleEdit : std::int32_t { Press = 1, Zero = 2 };

// Press Middle: fades the sound into and out of the span and lowers its middle. With
// D = E - B, i1 = B + Round(0.1 D) and i9 = B + Round(0.9 D):
// - peakBefore is the largest |s| over B - 2100 .. B and peakAfter over E .. E + 2100
//   (each without the indices outside the samples), in 32 bits so that -32768 gives
//   32768;
// - for k = B, B + 1, ... while k <= i1, with f = 0.997, 0.997^2, ...: s[k] becomes
//   Round(s[k] f) held within +-peakBefore, and its mirror s[E - (k - B)] becomes
//   Round(s[m] f) held within +-peakAfter; the run stops after the first f below
//   0.8 (at most 74 samples from each end);
// - s[i1 .. i9] are then multiplied by the factor the run ended with and rounded.
// Round is to the nearest integer, halves to even. Returns false, changing nothing,
// when B or E lies outside the samples.
bool PressMiddle(std::span<std::int16_t> samples, std::int64_t markBegin, std::int64_t markEnd);

// Zero Middle: s[k] := Round(0.8 s[k]) for k = B .. E (nothing when E < B), so 1000
// becomes 800 and -3 becomes -2. Returns false, changing nothing, when B or E lies
// outside the samples.
bool ZeroMiddle(std::span<std::int16_t> samples, std::int64_t markBegin, std::int64_t markEnd);

// Runs the edit of the given kind; false for an unknown kind or marks outside.
bool EditMiddle(MiddleEdit kind, std::span<std::int16_t> samples, std::int64_t markBegin,
                std::int64_t markEnd);
