// The levels and the frequency of a whole sound in memory: exactly MeasureLevels
// and MeasureFrequency, read from memory about once, and on several threads when
// it is long.
//
// The first pass sums the levels and keeps the samples that can change the
// crossings (crossing_events.h) for thresholds in bands around those of the
// extremes so far; the second replays them with the final thresholds. Where the
// final thresholds fall outside the bands a stretch was recorded for (extremes
// that grew far after it), or the room for events ran out (a signal of very many
// crossings, or noise), that stretch is scanned again instead.
//
// Cut into pieces, each piece is measured so side by side with the others, its
// bands set by the extremes all the pieces have found so far. A piece's scan
// starts unarmed; the scan of the whole sound, armed there, differs from it only
// by a crossing before the piece's scan first arms, which is found beside it. So
// the pieces' crossings put end to end are the crossings of the whole sound, bit
// for bit.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "measure/signal_measures.h"

struct SoundMeasures {
    std::optional<SignalLevels> Levels;
    // The rising crossings of the middle level: how many, the first and the last
    // (none counted for silence).
    std::uint64_t Crossings = 0;
    double FirstCrossing = 0.0;
    double LastCrossing = 0.0;
    // As FrequencyCount::Hertz gives it.
    std::optional<double> Hertz(double sampleRate) const;
};

// Where MeasureSoundInPieces cuts a sound of `count` samples into `pieces` pieces:
// the first sample of piece number `piece` (`pieces` gives the end).
constexpr std::size_t PieceStart(std::size_t count, std::size_t pieces, std::size_t piece) {
    return count * piece / pieces;
}

// On this thread, in one piece.
SoundMeasures MeasureSound(std::span<const std::int16_t> sound);

// Runs the tasks, one after another or at the same time, and says whether every
// one of them finished.
using TaskRunner = std::function<bool(std::span<const std::function<void()>> tasks)>;

// In `pieces` pieces (no more than samples), each a task given to `run`, twice:
// the same figures as MeasureSound, or none when `run` says a task did not finish.
// The tasks hold nothing to destroy on their stacks while they read the sound.
std::optional<SoundMeasures> MeasureSoundInPieces(std::span<const std::int16_t> sound,
                                                  std::size_t pieces, const TaskRunner& run);
