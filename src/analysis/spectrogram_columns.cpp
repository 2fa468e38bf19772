/*
 * Turns a stream of 16-bit samples into columns of bin powers. Feed gathers samples in block_
 * until it is full, has ColumnTransform weight and transform them, hands the powers to the sink
 * and keeps the overlapping tail for the next column. Each column is written into the same buffer,
 * so a sink that keeps one must copy it. ColumnCount gives in closed form how many columns Feed
 * makes of a stream.
 */
#include "analysis/spectrogram_columns.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

// Rounds to the nearest sample: size 4096 at overlap 0.875 gives 512. The floor of 1 keeps an
// overlap near 1 from giving a hop of 0.
int HopOf(int size, double overlap) {
    return std::max(1, static_cast<int>(std::lrint(size * (1.0 - overlap))));
}

std::uint64_t ColumnCount(std::uint64_t samples, int size, int hop) {
    const auto n = static_cast<std::uint64_t>(size);
    // The subtraction below is unsigned and would wrap with fewer than n samples. With 10 samples,
    // size 4 and hop 2 it gives 6 / 2 + 1 = 4 columns.
    if (samples < n || hop <= 0) return 0;
    return (samples - n) / static_cast<std::uint64_t>(hop) + 1;
}

ColumnTransform::ColumnTransform(int size, WindowKind window)
    : size_(size), plan_(cache_.Plan(size)) {
    const Window& w = cache_.WindowOf(window, size);
    // A sine of amplitude A puts A x N x gain / 2 into its bin; folding the two
    // mirrored halves, DC and half the rate excepted, makes it read A.
    const double scale = 2.0 / (size * w.CoherentGain) / 32768.0;
    coefficients_.resize(w.Coefficients.size());
    for (std::size_t n = 0; n < coefficients_.size(); ++n) {
        coefficients_[n] = w.Coefficients[n] * scale;
    }
    power_.resize(static_cast<std::size_t>(size / 2 + 1));
}

std::span<const double> ColumnTransform::Compute(std::span<const std::int16_t> block) {
    const auto input = plan_.Input();
    for (std::size_t n = 0; n < input.size(); ++n) {
        input[n] = block[n] * coefficients_[n];
    }
    plan_.Execute();
    const auto output = plan_.Output();
    for (std::size_t k = 0; k < power_.size(); ++k) {
        power_[k] = std::norm(output[k]);
    }
    // These two bins have no mirrored half, so the doubling in the coefficients reads them at
    // twice their amplitude, which is four times their power.
    power_.front() *= 0.25;
    power_.back() *= 0.25;
    return power_;
}

SpectrogramColumns::SpectrogramColumns(int size, WindowKind window, int hop)
    : transform_(size, window), window_(window), hop_(hop) {
    if (hop < 1 || hop > size) {
        throw std::invalid_argument("The spectrogram's hop must be from 1 to " +
                                    std::to_string(size) + " samples, not " + std::to_string(hop) +
                                    ".");
    }
    block_.resize(static_cast<std::size_t>(size));
}

void SpectrogramColumns::Feed(std::span<const std::int16_t> samples, const Sink& sink) {
    samplesFed_ += samples.size();
    const std::size_t size = block_.size();
    const auto hop = static_cast<std::size_t>(hop_);
    // The hop is at least 1, so held_ is below size at each turn and the loop always takes a
    // sample. With size 4 and hop 2, feeding 5 samples makes one column and leaves 3 held.
    while (!samples.empty()) {
        const std::size_t take = std::min(size - held_, samples.size());
        std::memcpy(block_.data() + held_, samples.data(), take * sizeof(std::int16_t));
        held_ += take;
        samples = samples.subspan(take);
        if (held_ < size) break;
        sink(transform_.Compute(block_));
        ++columnsMade_;
        // The next column starts hop samples later: keep its first size - hop.
        std::memmove(block_.data(), block_.data() + hop, (size - hop) * sizeof(std::int16_t));
        held_ = size - hop;
    }
}

void SpectrogramColumns::Restart() {
    held_ = 0;
}
