// The spectrogram's frequency axis: which bins of a column each pixel row shows.
// Rows count from the bottom (row 0 is the lowest frequency). The axis runs from
// 0 Hz (linear) or LogAxisLowHertz (logarithmic) up to half the rate; each row
// covers an equal share of it. A row shows the highest level among the bins whose
// centre lies in its span, so a narrow tone is never lost between rows; a row
// narrower than a bin shows the bin nearest its middle.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

inline constexpr double LogAxisLowHertz = 20.0;

struct FrequencyAxis {
    int Rows = 0;
    double Rate = 0.0;
    bool Log = false;

    double LowHertz() const { return Log ? LogAxisLowHertz : 0.0; }
    double HighHertz() const { return Rate / 2; }
    // The frequency at `position` rows from the bottom edge (0 to Rows).
    double HertzAt(double position) const;
    // The row that shows `hertz`; -1 outside the axis.
    int RowOf(double hertz) const;
};

// The first and last bin (inclusive) that a row shows.
struct RowBins {
    std::uint32_t First = 0;
    std::uint32_t Last = 0;
};

// The bins of every row, bottom row first, for columns of `size` points. Needs a
// positive rate and rows; gives no rows otherwise.
std::vector<RowBins> MapRowsToBins(const FrequencyAxis& axis, int size);

// The level of every row in dBFS from a column of powers (spectrogram_columns.h),
// written to `levels` (one per row); silence reads SilenceDbfs.
void RowLevels(std::span<const double> power, std::span<const RowBins> rows,
               std::span<float> levels);
