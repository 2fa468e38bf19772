#include "measure/sound_measures.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <tuple>
#include <utility>
#include <vector>

#include "measure/crossing_events.h"

namespace {

// The crossings a scan found: how many, the first and the last, by their places
// between samples or by sample index.
template <typename Place>
struct Tally {
    std::uint64_t Count = 0;
    Place First = 0;
    Place Last = 0;
    void Add(Place place) {
        Last = place;
        if (Count == 0) First = place;
        ++Count;
    }
    // Those of a later part of the sound.
    template <typename Later>
    void Add(const Later& later) {
        if (later.Count == 0) return;
        if (Count == 0) First = later.First;
        Last = later.Last;
        Count += later.Count;
    }
};
using CrossingTally = Tally<double>;
using IndexTally = Tally<std::size_t>;

// A stretch of a piece over which the first pass kept the crossing events for
// thresholds in one set of bands; incomplete when the room for events ran out.
struct Epoch {
    std::size_t Begin = 0;
    std::size_t End = 0;
    ThresholdBands Bands;
    std::size_t FirstEvent = 0;
    std::size_t EndEvent = 0;
    bool Complete = true;
};

// A piece of the sound, [Begin, End), and what its passes found.
struct Piece {
    std::size_t Begin = 0;
    std::size_t End = 0;
    // The first pass: its levels and its crossing events, in epochs.
    LevelSums Sums;
    CrossingEvent* Events = nullptr;
    std::size_t EventRoom = 0;
    std::vector<Epoch> Epochs;
    // The second pass, with the final thresholds, from the piece's start unarmed:
    // its crossings, whether it ended armed, and the crossing the scan would have
    // found first had it started armed.
    CrossingTally Crossings;
    bool EndArmed = false;
    std::optional<double> CrossingIfArmed;
};

// Room for the events of a piece of `count` samples: a steady signal of some 40
// samples a period or more fits it; above that, or past a megabyte of events a
// piece, the piece is scanned again instead.
std::size_t EventRoomFor(std::size_t count) {
    constexpr std::size_t MostEvents = std::size_t{1} << 17;
    if (count > UINT32_MAX) return 0;
    return std::min(count / 32 + 64, MostEvents);
}

// The room for the events of all the pieces, in one mapping taken from the system
// untouched: what goes unused costs no memory, and large pages spare the most of
// the page faults of what is written (one a 2 MiB rather than one a 4 KiB).
class EventArena {
  public:
    explicit EventArena(std::size_t count) : bytes_(count * sizeof(CrossingEvent)) {
        if (bytes_ == 0) return;
        void* memory = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (memory == MAP_FAILED) throw std::bad_alloc();
        // Only advice: refused, the ordinary pages work as well.
        ::madvise(memory, bytes_, MADV_HUGEPAGE);
        events_ = static_cast<CrossingEvent*>(memory);
    }
    ~EventArena() {
        if (events_ != nullptr) ::munmap(events_, bytes_);
    }
    EventArena(const EventArena&) = delete;
    EventArena& operator=(const EventArena&) = delete;

    CrossingEvent* Events() const { return events_; }

  private:
    std::size_t bytes_ = 0;
    CrossingEvent* events_ = nullptr;
};

// The extremes of all the pieces so far, as the pieces' first passes find them
// side by side. Any pair read from here serves to set the bands of the events by:
// what is kept of them is checked against the final extremes.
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

// The first pass over a piece: its levels, and the crossing events for thresholds
// in bands around those of the extremes of all the pieces so far. When those
// thresholds leave the bands, a new epoch starts with bands around them.
void RecordEvents(std::span<const std::int16_t> sound, SharedExtremes& extremes, Piece& piece) {
    // Blocks small enough that the search for events finds them still in the cache.
    constexpr std::size_t Block = 16384;
    std::optional<CrossingEventRecorder> recorder;
    std::size_t used = 0;
    for (std::size_t start = piece.Begin; start < piece.End; start += Block) {
        const auto block = sound.subspan(start, std::min(Block, piece.End - start));
        piece.Sums.Add(block);
        const SignalLevels own = *piece.Sums.Levels();
        SignalLevels levels;
        std::tie(levels.Min, levels.Max) = extremes.Widen(own.Min, own.Max);
        const auto [arm, reach] = FrequencyCount::MiddleArm(levels).RisingThresholds();
        if (piece.Epochs.empty() || !piece.Epochs.back().Bands.Hold(arm, reach)) {
            if (!piece.Epochs.empty()) piece.Epochs.back().End = start;
            Epoch& epoch = piece.Epochs.emplace_back();
            epoch.Begin = start;
            epoch.Bands = ThresholdBands::Around(arm, reach);
            epoch.FirstEvent = used;
            epoch.EndEvent = used;
            // At the piece's start the scan is unarmed whatever its thresholds.
            recorder.emplace(epoch.Bands, start == piece.Begin, piece.Begin,
                             piece.Events + used, piece.EventRoom - used);
        }
        Epoch& epoch = piece.Epochs.back();
        if (epoch.Complete) {
            epoch.Complete = recorder->Record(block, start);
            used = epoch.FirstEvent + recorder->Count();
            epoch.EndEvent = used;
        }
    }
    if (!piece.Epochs.empty()) piece.Epochs.back().End = piece.End;
}

// The second pass over a piece, with the final thresholds: each epoch whose bands
// hold them is replayed from its events, any other scanned again.
void Settle(std::span<const std::int16_t> sound, const SignalLevels& levels, Piece& piece) {
    CrossingArm arm = FrequencyCount::MiddleArm(levels);
    const auto [armBelow, reachAt] = arm.RisingThresholds();
    IndexTally found;
    for (const Epoch& epoch : piece.Epochs) {
        if (epoch.Complete && epoch.Bands.Hold(armBelow, reachAt)) {
            const std::span<const CrossingEvent> events(piece.Events + epoch.FirstEvent,
                                                        epoch.EndEvent - epoch.FirstEvent);
            const ReplayedCrossings replayed =
                ReplayCrossingEvents(events, piece.Begin, armBelow, reachAt, arm.Armed());
            found.Add(replayed);
            arm.SetArmed(replayed.EndArmed);
            continue;
        }
        const auto part = sound.subspan(epoch.Begin, epoch.End - epoch.Begin);
        for (std::size_t i = arm.NextChange(part); i < part.size();
             i += 1 + arm.NextChange(part.subspan(i + 1))) {
            if (arm.Step(part[i])) found.Add(epoch.Begin + i);
        }
    }
    piece.EndArmed = arm.Armed();
    // A crossing is never a piece's first sample (the scan starts unarmed), so the
    // sample before it is the sound's own, as in a scan of the whole sound.
    const double level = FrequencyCount::MiddleLevel(levels);
    if (found.Count > 0) {
        piece.Crossings.Count = found.Count;
        piece.Crossings.First = CrossingPosition(sound, found.First, level);
        piece.Crossings.Last = CrossingPosition(sound, found.Last, level);
    }
    if (piece.Begin > 0) {
        const CrossingScanner again = FrequencyCount::MiddleCrossings(levels, piece.Begin);
        piece.CrossingIfArmed = again.CrossingIfArmed(
            sound.subspan(piece.Begin, piece.End - piece.Begin), sound[piece.Begin - 1]);
    }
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
    std::size_t rooms = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Piece& piece = parts[i];
        piece.Begin = PieceStart(sound.size(), count, i);
        piece.End = PieceStart(sound.size(), count, i + 1);
        piece.EventRoom = EventRoomFor(piece.End - piece.Begin);
        rooms += piece.EventRoom;
    }
    const EventArena arena(rooms);
    for (std::size_t i = 0, used = 0; i < count; used += parts[i].EventRoom, ++i) {
        Piece& piece = parts[i];
        piece.Events = arena.Events() + used;
        // A steady signal needs one epoch; one whose extremes keep growing, a few
        // each time they double.
        piece.Epochs.reserve(64);
    }
    std::vector<std::function<void()>> tasks;
    SharedExtremes extremes;
    for (Piece& piece : parts) {
        tasks.emplace_back([&piece, &extremes, sound] { RecordEvents(sound, extremes, piece); });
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
        tasks.emplace_back([&piece, sound, levels] { Settle(sound, levels, piece); });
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
