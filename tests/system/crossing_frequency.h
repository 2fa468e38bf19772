// The frequency of a recorded tone, read from its rising zero crossings.
#pragma once

#include <cstdint>
#include <span>

// Crossings between the first and the last rising zero crossing, per second at
// `rate` samples per second; each crossing is placed between its two samples by
// linear interpolation. 0 when fewer than two crossings are found.
double CrossingFrequency(std::span<const std::int16_t> samples, int rate);
