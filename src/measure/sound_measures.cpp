#include "measure/sound_measures.h"

#include <algorithm>
#include <atomic>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// The crossings a scan found: how many, the first and the last.
struct CrossingTally {
    std::uint64_t Count = 0;
    double First = 0.0;
    double Last = 0.0;
    void Add(double position) {
        Last = position;
        if (Count == 0) First = position;
        ++Count;
    }
    // Those of a later part of the sound.
    void Add(const CrossingTally& later) {
        if (later.Count == 0) return;
        if (Count == 0) First = later.First;
        Last = later.Last;
        Count += later.Count;
    }
};

// A piece of the sound, [Begin, End), and what its passes found.
struct Piece {
    std::size_t Begin = 0;
    std::size_t End = 0;
    // The first pass: its levels, and the scan ahead with the thresholds of the
    // extremes of all the pieces at their last change it saw.
    LevelSums Sums;
    std::int16_t AheadMin = 0;
    std::int16_t AheadMax = 0;
    // The end of the block in which the scan ahead first armed, after that last
    // change; its crossings after that block, and whether it ended armed.
    std::optional<std::size_t> SettledAt;
    CrossingTally AfterSettled;
    bool AheadArmed = false;
    // The second pass, with the final thresholds, from the piece's start unarmed:
    // its crossings, whether it ended armed, and the crossing the scan would have
    // found first had it started armed.
    CrossingTally Crossings;
    bool EndArmed = false;
    std::optional<double> CrossingIfArmed;
};

// The extremes of all the pieces so far, as the pieces' first passes find them
// side by side. Any pair read from here serves as thresholds to scan ahead with:
// what is kept of a scan is checked against the final extremes.
class SharedExtremes {
  public:
    // Widens the extremes to take in [min, max]; the extremes so far.
    std::pair<std::int16_t, std::int16_t> Widen(std::int16_t min, std::int16_t max) {
        std::int32_t low = min_.load(std::memory_order_relaxed);
        while (min < low && !min_.compare_exchange_weak(low, min, std::memory_order_relaxed)) {
        }
        std::int32_t high = max_.load(std::memory_order_relaxed);
        while (max > high && !max_.compare_exchange_weak(high, max, std::memory_order_relaxed)) {
        }
        return {static_cast<std::int16_t>(std::min<std::int32_t>(low, min)),
                static_cast<std::int16_t>(std::max<std::int32_t>(high, max))};
    }

  private:
    std::atomic<std::int32_t> min_{INT16_MAX};
    std::atomic<std::int32_t> max_{INT16_MIN};
};

// The first pass over a piece: its levels, and the crossings scanned ahead with
// the thresholds of the extremes of all the pieces so far, so that once those stop
// changing, what every piece scans from there on is kept.
void ScanAhead(std::span<const std::int16_t> sound, SharedExtremes& extremes, Piece& piece) {
    // Blocks small enough that the scan finds them still in the cache.
    constexpr std::size_t Block = 16384;
    std::optional<CrossingScanner> ahead;
    for (std::size_t start = piece.Begin; start < piece.End; start += Block) {
        const auto block = sound.subspan(start, std::min(Block, piece.End - start));
        piece.Sums.Add(block);
        const SignalLevels own = *piece.Sums.Levels();
        SignalLevels levels;
        std::tie(levels.Min, levels.Max) = extremes.Widen(own.Min, own.Max);
        if (!ahead || levels.Min != piece.AheadMin || levels.Max != piece.AheadMax) {
            ahead.emplace(FrequencyCount::MiddleCrossings(levels, start));
            piece.AheadMin = levels.Min;
            piece.AheadMax = levels.Max;
            piece.SettledAt.reset();
            piece.AfterSettled = {};
        }
        const bool settled = piece.SettledAt.has_value();
        CrossingTally& after = piece.AfterSettled;
        ahead->Scan(block, [&after, settled](double position) {
            if (settled) after.Add(position);
        });
        if (!settled && ahead->Armed()) piece.SettledAt = start + block.size();
    }
    piece.AheadArmed = ahead && ahead->Armed();
}

void ScanAgain(std::span<const std::int16_t> sound, const SignalLevels& levels, Piece& piece) {
    const bool settled =
        piece.SettledAt && piece.AheadMin == levels.Min && piece.AheadMax == levels.Max;
    const std::size_t end = settled ? *piece.SettledAt : piece.End;
    CrossingScanner again = FrequencyCount::MiddleCrossings(levels, piece.Begin);
    const auto part = sound.subspan(piece.Begin, piece.End - piece.Begin);
    if (piece.Begin > 0) {
        piece.CrossingIfArmed = again.CrossingIfArmed(part, sound[piece.Begin - 1]);
    }
    CrossingTally& crossings = piece.Crossings;
    again.Scan(part.first(end - piece.Begin),
               [&crossings](double position) { crossings.Add(position); });
    if (settled) crossings.Add(piece.AfterSettled);
    piece.EndArmed = settled ? piece.AheadArmed : again.Armed();
}

bool OneAfterAnother(std::span<const std::function<void()>> tasks) {
    for (const std::function<void()>& task : tasks) task();
    return true;
}

}  // namespace

std::optional<SoundMeasures> MeasureSoundInPieces(std::span<const std::int16_t> sound,
                                                  std::size_t pieces, const TaskRunner& run) {
    const std::size_t count = std::clamp<std::size_t>(pieces, 1, std::max<std::size_t>(sound.size(), 1));
    std::vector<Piece> parts(count);
    for (std::size_t i = 0; i < count; ++i) {
        parts[i].Begin = sound.size() * i / count;
        parts[i].End = sound.size() * (i + 1) / count;
    }
    std::vector<std::function<void()>> tasks;
    SharedExtremes extremes;
    for (Piece& piece : parts) {
        tasks.emplace_back([&piece, &extremes, sound] { ScanAhead(sound, extremes, piece); });
    }
    if (!run(tasks)) return std::nullopt;
    LevelSums sums;
    for (const Piece& piece : parts) sums.Add(piece.Sums);
    SoundMeasures measures;
    measures.Levels = sums.Levels();
    if (!measures.Levels || measures.Levels->PeakToPeak() < SilentSwing) return measures;
    const SignalLevels levels = *measures.Levels;
    tasks.clear();
    for (Piece& piece : parts) {
        tasks.emplace_back([&piece, sound, levels] { ScanAgain(sound, levels, piece); });
    }
    if (!run(tasks)) return std::nullopt;
    // The pieces end to end: the scan of the whole sound is unarmed at its start,
    // and a piece without a change of state hands on the state it was given.
    CrossingTally tally;
    bool armed = false;
    for (const Piece& piece : parts) {
        if (armed && piece.CrossingIfArmed) tally.Add(*piece.CrossingIfArmed);
        tally.Add(piece.Crossings);
        // The piece's own scan armed somewhere in it when it found a crossing or
        // ended armed; the scan armed at its start changed state when it crossed.
        const bool changed =
            piece.CrossingIfArmed.has_value() || piece.Crossings.Count > 0 || piece.EndArmed;
        armed = changed ? piece.EndArmed : armed;
    }
    measures.Crossings = tally.Count;
    measures.FirstCrossing = tally.First;
    measures.LastCrossing = tally.Last;
    return measures;
}

SoundMeasures MeasureSound(std::span<const std::int16_t> sound) {
    return *MeasureSoundInPieces(sound, 1, OneAfterAnother);
}

std::optional<double> SoundMeasures::Hertz(double sampleRate) const {
    if (sampleRate <= 0.0 || Crossings < 2 || LastCrossing <= FirstCrossing) return std::nullopt;
    return static_cast<double>(Crossings - 1) * sampleRate / (LastCrossing - FirstCrossing);
}
