// Averaging and peak hold of successive spectra of one size. Averages are taken
// of power (amplitude squared), so noise averages to its true level; the results
// are amplitudes again, ready for AmplitudeToDbfs. A spectrum of another length
// than the ones before starts the average afresh.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

// avg += (new - avg) / count: each spectrum weighs 1/count, older ones fade by
// (1 - 1/count) per spectrum. The first spectrum is taken as it is.
class ExponentialAverage {
  public:
    // count is at least 1 (1 is no averaging).
    explicit ExponentialAverage(int count);
    std::span<const double> Add(std::span<const double> amplitude);
    std::span<const double> Result() const { return result_; }
    void Reset();

  private:
    double weight_;
    std::vector<double> power_;
    std::vector<double> result_;
};

// The mean of the last `count` spectra (of fewer until that many have come).
class LinearAverage {
  public:
    // count is at least 1.
    explicit LinearAverage(int count);
    std::span<const double> Add(std::span<const double> amplitude);
    std::span<const double> Result() const { return result_; }
    std::size_t Averaged() const { return filled_; }
    void Reset();

  private:
    std::size_t count_;
    std::vector<std::vector<double>> powers_;  // a ring of the last count spectra
    std::size_t next_ = 0;
    std::size_t filled_ = 0;
    std::vector<double> result_;
};

// The highest amplitude each bin has had since the last reset.
class PeakHold {
  public:
    std::span<const double> Add(std::span<const double> amplitude);
    std::span<const double> Result() const { return held_; }
    void Reset() { held_.clear(); }

  private:
    std::vector<double> held_;
};
