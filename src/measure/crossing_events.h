// The middle crossings of a sound for thresholds not yet known, found in one scan.
//
// A rising crossing scan arms at a sample below its arming threshold and crosses
// at an armed sample at or above its crossing threshold. While the thresholds to
// come are only known to lie in bands around the present ones, a sample below the
// arming band surely arms, one at or above the crossing band surely crosses when
// armed, one between the bands does nothing, and only a sample inside a band
// depends on where the threshold will be. The recorder keeps the samples that can
// change anything, with their values; replayed with the final thresholds, they give
// exactly the crossings a scan of every sample would. After a sure arming, arming
// samples change nothing until a crossing one comes, and after a sure crossing,
// crossing samples change nothing until an arming one comes; those are left out.
// For a steady signal that is a few samples a period.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Where the thresholds of a rising scan may end up: the arming threshold in
// [ArmLow, ArmHigh], the crossing threshold in [ReachLow, ReachHigh], the arming
// band wholly below the crossing band.
struct ThresholdBands {
    std::int64_t ArmLow = 0;
    std::int64_t ArmHigh = 0;
    std::int64_t ReachLow = 0;
    std::int64_t ReachHigh = 0;

    // Bands around these thresholds, as wide as the gap between them allows (the
    // whole sample values of CrossingArm::RisingThresholds, arm <= reach).
    static ThresholdBands Around(std::int64_t arm, std::int64_t reach);
    bool Hold(std::int64_t arm, std::int64_t reach) const {
        return arm >= ArmLow && arm <= ArmHigh && reach >= ReachLow && reach <= ReachHigh;
    }
};

// A sample that can change the scan: its index after the recorder's first and its
// value. Replayed, it acts as the scan's own rule says; which kind it is matters
// only while recording.
struct CrossingEvent {
    std::uint32_t Offset;
    std::int16_t Value;
};

class CrossingEventRecorder {
  public:
    // Records into `events` (room for `capacity`), offsets counted from sample
    // number `base`. `surelyUnarmed`: the scan is unarmed here whatever the
    // thresholds (the start of a scan); otherwise nothing is known of its state.
    CrossingEventRecorder(const ThresholdBands& bands, bool surelyUnarmed, std::size_t base,
                          CrossingEvent* events, std::size_t capacity);
    // Records the events of `block`, whose first sample is number `first`, no
    // earlier than `base` and within 2^32 samples of it. False once the room ran
    // out: the events are then incomplete and serve for nothing.
    bool Record(std::span<const std::int16_t> block, std::size_t first);
    std::size_t Count() const { return count_; }

  private:
    enum class State { SurelyArmed, SurelyUnarmed, Unsure };
    bool Add(std::size_t index, std::int16_t value);

    ThresholdBands bands_;
    State state_;
    std::size_t base_;
    CrossingEvent* events_;
    std::size_t capacity_;
    std::size_t count_ = 0;
};

// What a replay found: how many crossings, the indices of the first and the last,
// and whether the scan ended armed.
struct ReplayedCrossings {
    std::uint64_t Count = 0;
    std::size_t First = 0;
    std::size_t Last = 0;
    bool EndArmed = false;
};

// Replays `events` (recorded from sample number `base`) with the final thresholds
// of a rising scan, which lie in the recorder's bands, from the arming state `armed`.
ReplayedCrossings ReplayCrossingEvents(std::span<const CrossingEvent> events, std::size_t base,
                                       std::int64_t armBelow, std::int64_t reachAt, bool armed);
