// The first sample of a run that lies beyond a bound, looked for many samples at a
// time: a crossing scan spends nearly all its time between two changes of state,
// where it only has to find the next sample that matters.
#pragma once

#include <cstddef>
#include <cstdint>

// The index of the first of `count` samples below `bound`, or `count` when none is.
std::size_t FirstSampleBelow(const std::int16_t* samples, std::size_t count, std::int16_t bound);

// The index of the first of `count` samples above `bound`, or `count` when none is.
std::size_t FirstSampleAbove(const std::int16_t* samples, std::size_t count, std::int16_t bound);
