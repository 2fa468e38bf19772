// The spectrogram's columns: the windowed spectra of successive blocks of FFT-size
// samples, one every `hop` samples, so consecutive blocks overlap by size - hop
// samples. Column k covers samples k x hop to k x hop + size - 1 of the stream;
// with a hop of at most the size, every sample lies in at least one column.
//
// A column holds the power of each bin (size / 2 + 1, DC to half the rate): the
// squared amplitude of a sine centred on the bin relative to full scale, so a
// full-scale sine reads 1, 10 log10 of it is its level in dBFS.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "analysis/fft_plan_cache.h"
#include "analysis/window.h"

// The overlaps the spectrogram offers, as fractions of the FFT size.
inline constexpr double SpectrogramOverlaps[] = {0.0, 0.5, 0.75, 0.875};

// size x (1 - overlap), at least 1 sample.
int HopOf(int size, double overlap);

// Columns made from `samples` samples: none before the first full block.
std::uint64_t ColumnCount(std::uint64_t samples, int size, int hop);

// The power spectrum of one block of 16-bit samples (32,768 is full scale).
class ColumnTransform {
  public:
    // Throws std::invalid_argument with a message when size is not an FFT size.
    ColumnTransform(int size, WindowKind window);
    int Size() const { return size_; }
    std::size_t BinCount() const { return power_.size(); }
    // The column of the first Size() samples of `block`, which holds at least that
    // many; valid until the next call.
    std::span<const double> Compute(std::span<const std::int16_t> block);

  private:
    int size_;
    FftPlanCache cache_;
    FftPlan& plan_;
    std::vector<double> coefficients_;  // window / 32768, scaled to read amplitudes
    std::vector<double> power_;
};

// Makes the columns of a stream fed in pieces of any length: the columns are the
// same however the stream is cut.
class SpectrogramColumns {
  public:
    using Sink = std::function<void(std::span<const double> column)>;

    // Throws std::invalid_argument when size is not an FFT size or hop is not
    // from 1 to size.
    SpectrogramColumns(int size, WindowKind window, int hop);

    int Size() const { return transform_.Size(); }
    int Hop() const { return hop_; }
    WindowKind Window() const { return window_; }
    std::size_t BinCount() const { return transform_.BinCount(); }

    // Takes the next samples of the stream; hands each column completed to sink, in
    // order.
    void Feed(std::span<const std::int16_t> samples, const Sink& sink);
    // Forgets the samples held: the next sample starts a new stream.
    void Restart();

    std::uint64_t SamplesFed() const { return samplesFed_; }
    std::uint64_t ColumnsMade() const { return columnsMade_; }

  private:
    ColumnTransform transform_;
    WindowKind window_;
    int hop_;
    std::vector<std::int16_t> block_;  // the samples of the next column so far
    std::size_t held_ = 0;
    std::uint64_t samplesFed_ = 0;
    std::uint64_t columnsMade_ = 0;
};
