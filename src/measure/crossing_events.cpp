#include "measure/crossing_events.h"

#include <algorithm>

#include "measure/sample_search.h"

namespace {

// The widest band either side of a threshold: the final extremes of a steady
// signal differ from those found early by a few sample values, and a wider band
// keeps more samples for nothing.
constexpr std::int64_t WidestMargin = 64;

// The index of the first sample below `bound`, or samples.size().
std::size_t FirstBelow(std::span<const std::int16_t> samples, std::int64_t bound) {
    if (bound <= INT16_MIN) return samples.size();
    if (bound > INT16_MAX) return 0;
    return FirstSampleBelow(samples.data(), samples.size(), static_cast<std::int16_t>(bound));
}

// The index of the first sample at or above `bound`, or samples.size().
std::size_t FirstAtOrAbove(std::span<const std::int16_t> samples, std::int64_t bound) {
    if (bound <= INT16_MIN) return 0;
    if (bound > INT16_MAX) return samples.size();
    return FirstSampleAbove(samples.data(), samples.size(), static_cast<std::int16_t>(bound - 1));
}

// The index of the first sample below `low` or at or above `high`, or
// samples.size(). On an edge the next such sample is most often one of the next
// few, so those are looked at one by one before the searches.
std::size_t FirstOutside(std::span<const std::int16_t> samples, std::int64_t low,
                         std::int64_t high) {
    constexpr std::size_t Near = 8;
    const std::size_t near = std::min(Near, samples.size());
    for (std::size_t i = 0; i < near; ++i) {
        if (samples[i] < low || samples[i] >= high) return i;
    }
    const auto rest = samples.subspan(near);
    const std::size_t below = FirstBelow(rest, low);
    return near + FirstAtOrAbove(rest.first(below), high);
}

}  // namespace

ThresholdBands ThresholdBands::Around(std::int64_t arm, std::int64_t reach) {
    const std::int64_t margin = std::clamp<std::int64_t>((reach - arm) / 4, 0, WidestMargin);
    return {arm - margin, arm + margin, reach - margin, reach + margin};
}

CrossingEventRecorder::CrossingEventRecorder(const ThresholdBands& bands, bool surelyUnarmed,
                                             std::size_t base, CrossingEvent* events,
                                             std::size_t capacity)
    : bands_(bands),
      state_(surelyUnarmed ? State::SurelyUnarmed : State::Unsure),
      base_(base),
      events_(events),
      capacity_(capacity) {}

bool CrossingEventRecorder::Add(std::size_t index, std::int16_t value) {
    if (count_ == capacity_) return false;
    events_[count_++] = {static_cast<std::uint32_t>(index - base_), value};
    return true;
}

bool CrossingEventRecorder::Record(std::span<const std::int16_t> block, std::size_t first) {
    std::size_t i = 0;
    while (i < block.size()) {
        const auto rest = block.subspan(i);
        // The next sample that can change anything in the state the scan is in.
        std::size_t next = 0;
        switch (state_) {
            case State::SurelyArmed:
                next = FirstAtOrAbove(rest, bands_.ReachLow);
                break;
            case State::SurelyUnarmed:
                next = FirstBelow(rest, bands_.ArmHigh);
                break;
            case State::Unsure:
                next = FirstOutside(rest, bands_.ArmHigh, bands_.ReachLow);
                break;
        }
        if (next == rest.size()) break;
        // Below the arming band it surely arms, above the crossing band it surely
        // leaves the scan unarmed (crossing or not); inside a band, who knows.
        const std::int16_t sample = rest[next];
        if (sample < bands_.ArmLow) {
            state_ = State::SurelyArmed;
        } else if (sample >= bands_.ReachHigh) {
            state_ = State::SurelyUnarmed;
        } else {
            state_ = State::Unsure;
        }
        if (!Add(first + i + next, sample)) return false;
        i += next + 1;
    }
    return true;
}

ReplayedCrossings ReplayCrossingEvents(std::span<const CrossingEvent> events, std::size_t base,
                                       std::int64_t armBelow, std::int64_t reachAt, bool armed) {
    // The scan's rule, without branches: the crossings of noise come at random.
    // A sample below the arming threshold is below the crossing one too.
    ReplayedCrossings found;
    for (const CrossingEvent& event : events) {
        const bool cross = armed && event.Value >= reachAt;
        armed = event.Value < armBelow || (armed && !cross);
        const std::size_t index = base + event.Offset;
        found.First = cross && found.Count == 0 ? index : found.First;
        found.Last = cross ? index : found.Last;
        found.Count += cross ? 1 : 0;
    }
    found.EndArmed = armed;
    return found;
}
