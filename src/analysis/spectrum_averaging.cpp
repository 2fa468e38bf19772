/*
 * Combines successive spectra bin by bin in three ways: a fading mean, a mean over a ring of
 * recent spectra, and a running maximum. The two means square the amplitudes on the way in and
 * take the root on the way out, while the maximum works on amplitudes directly. Each Add returns a
 * view of the object's own buffer, which the next Add overwrites and a reset empties.
 */
#include "analysis/spectrum_averaging.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

void RequireCount(int count) {
    if (count < 1) {
        throw std::invalid_argument("An average needs a count of at least 1.");
    }
}

}  // namespace

ExponentialAverage::ExponentialAverage(int count) : weight_(1.0) {
    RequireCount(count);
    weight_ = 1.0 / count;
}

std::span<const double> ExponentialAverage::Add(std::span<const double> amplitude) {
    // Must be read before the resize below, which makes the sizes equal. Reset empties power_, so
    // the next spectrum is fresh as well.
    const bool fresh = power_.size() != amplitude.size();
    power_.resize(amplitude.size());
    result_.resize(amplitude.size());
    for (std::size_t k = 0; k < amplitude.size(); ++k) {
        const double power = amplitude[k] * amplitude[k];
        // With a count of 4, a held power of 4 and a new amplitude of 4 (power 16) give 4 + 12 / 4
        // = 7.
        power_[k] = fresh ? power : power_[k] + (power - power_[k]) * weight_;
        result_[k] = std::sqrt(power_[k]);
    }
    return result_;
}

void ExponentialAverage::Reset() {
    power_.clear();
    result_.clear();
}

LinearAverage::LinearAverage(int count) : count_(0) {
    // Checked before the cast, which would turn a negative count into a huge ring size.
    RequireCount(count);
    count_ = static_cast<std::size_t>(count);
}

std::span<const double> LinearAverage::Add(std::span<const double> amplitude) {
    if (!powers_.empty() && powers_.front().size() != amplitude.size()) {
        Reset();
    }
    if (powers_.size() < count_) {
        powers_.emplace_back();
    }
    // While the ring grows, next_ is the index of the slot just appended; once it is full, next_
    // is the oldest. With a count of 3 the fourth spectrum replaces slot 0.
    auto& slot = powers_[next_];
    slot.resize(amplitude.size());
    for (std::size_t k = 0; k < amplitude.size(); ++k) {
        slot[k] = amplitude[k] * amplitude[k];
    }
    next_ = (next_ + 1) % count_;
    filled_ = powers_.size();
    // Summed afresh each time rather than kept as a running sum, which would
    // drift and could go below zero after many subtractions.
    result_.assign(amplitude.size(), 0.0);
    for (const auto& powers : powers_) {
        for (std::size_t k = 0; k < result_.size(); ++k) {
            result_[k] += powers[k];
        }
    }
    for (double& value : result_) {
        value = std::sqrt(value / static_cast<double>(filled_));
    }
    return result_;
}

void LinearAverage::Reset() {
    powers_.clear();
    // Has to return to 0 with the ring emptied: the next Add appends a single slot and indexes it
    // with next_.
    next_ = 0;
    filled_ = 0;
    result_.clear();
}

std::span<const double> PeakHold::Add(std::span<const double> amplitude) {
    // Also true for the first spectrum after a reset, which is taken whole.
    if (held_.size() != amplitude.size()) {
        held_.assign(amplitude.begin(), amplitude.end());
        return held_;
    }
    for (std::size_t k = 0; k < amplitude.size(); ++k) {
        held_[k] = std::max(held_[k], amplitude[k]);
    }
    return held_;
}
