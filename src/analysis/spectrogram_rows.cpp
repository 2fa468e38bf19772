/*
 * Maps the pixel rows of a frequency axis to FFT bins, and a column's bin powers to row levels.
 * HertzAt and RowOf convert between row positions and frequencies, in opposite directions.
 * MapRowsToBins uses HertzAt for the edges of each row and depends only on the axis and the FFT
 * size, so its result serves every column of that size. RowLevels then applies it to one column.
 */
#include "analysis/spectrogram_rows.h"

#include <algorithm>
#include <cmath>

#include "analysis/spectrum.h"

double FrequencyAxis::HertzAt(double position) const {
    const double share = position / Rows;
    if (Log) return LowHertz() * std::pow(HighHertz() / LowHertz(), share);
    return HighHertz() * share;
}

int FrequencyAxis::RowOf(double hertz) const {
    if (Rows <= 0 || !(Rate > 0.0) || hertz < LowHertz() || hertz > HighHertz()) return -1;
    const double share = Log ? std::log(hertz / LowHertz()) / std::log(HighHertz() / LowHertz())
                             : hertz / HighHertz();
    // The top edge has a share of exactly 1, which would give row Rows, so it is held to the last
    // row.
    return std::min(Rows - 1, static_cast<int>(share * Rows));
}

std::vector<RowBins> MapRowsToBins(const FrequencyAxis& axis, int size) {
    std::vector<RowBins> rows;
    if (axis.Rows <= 0 || !(axis.Rate > 0.0) || size < 2 || axis.HighHertz() <= axis.LowHertz()) {
        return rows;
    }
    const double binHertz = axis.Rate / size;
    const double lastBin = size / 2;
    const auto binAt = [&](double bin) {
        return static_cast<std::uint32_t>(std::clamp(bin, 0.0, lastBin));
    };
    rows.resize(static_cast<std::size_t>(axis.Rows));
    for (int r = 0; r < axis.Rows; ++r) {
        const double low = axis.HertzAt(r) / binHertz;
        const double high = axis.HertzAt(r + 1) / binHertz;
        // Bins whose centre lies in [low, high); the top row takes half the rate too.
        const double first = std::ceil(low);
        // The upper edge is left to the next row, so no bin centre counts twice. With bins 1 Hz
        // apart and 4 linear rows up to 4 Hz, row 0 shows bin 0 and row 3 shows bins 3 and 4.
        const double last = r + 1 == axis.Rows ? std::floor(high) : std::ceil(high) - 1;
        if (first <= last) {
            rows[static_cast<std::size_t>(r)] = {binAt(first), binAt(last)};
        } else {
            // No bin centre lies in this row. A linear row from 0.5 to 1 bins has its middle at
            // 0.75 and shows bin 1; a logarithmic row takes the geometric mean, its middle on that
            // axis.
            const double middle = axis.Log ? std::sqrt(low * high) : (low + high) / 2;
            const std::uint32_t nearest = binAt(std::nearbyint(middle));
            rows[static_cast<std::size_t>(r)] = {nearest, nearest};
        }
    }
    return rows;
}

void RowLevels(std::span<const double> power, std::span<const RowBins> rows,
               std::span<float> levels) {
    const std::size_t count = std::min(rows.size(), levels.size());
    if (power.empty()) {
        std::fill(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(count),
                  static_cast<float>(SilenceDbfs));
        return;
    }
    for (std::size_t r = 0; r < count; ++r) {
        double highest = 0.0;
        // The empty column has returned above, so size() - 1 cannot wrap here. The limit keeps
        // rows mapped for a larger FFT from reading past the column.
        const std::size_t last = std::min<std::size_t>(rows[r].Last, power.size() - 1);
        for (std::size_t k = rows[r].First; k <= last; ++k) {
            highest = std::max(highest, power[k]);
        }
        levels[r] = static_cast<float>(
            highest > 0.0 ? std::max(10.0 * std::log10(highest), SilenceDbfs) : SilenceDbfs);
    }
}
