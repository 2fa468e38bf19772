/*
 * Keeps the image in one flat array where a new column overwrites the oldest slot of each row;
 * until Reset gives it a size, Push does nothing.
 */
#include "program/analyser/column_image.h"

#include <algorithm>

#include "analysis/spectrum.h"

void ColumnImage::Reset(int columns, int rows) {
    columns_ = std::max(columns, 0);
    rows_ = std::max(rows, 0);
    count_ = 0;
    newest_ = -1;
    levels_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_),
                   static_cast<float>(SilenceDbfs));
}

void ColumnImage::Push(std::span<const float> levels) {
    if (columns_ == 0 || rows_ == 0) return;
    // From -1 the first column lands in slot 0.
    newest_ = (newest_ + 1) % columns_;
    count_ = std::min(count_ + 1, columns_);
    const auto columns = static_cast<std::size_t>(columns_);
    for (std::size_t r = 0; r < static_cast<std::size_t>(rows_); ++r) {
        levels_[r * columns + static_cast<std::size_t>(newest_)] =
            r < levels.size() ? levels[r] : static_cast<float>(SilenceDbfs);
    }
}

std::span<const float> ColumnImage::RowRing(int row) const {
    return std::span(levels_).subspan(
        static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_),
        static_cast<std::size_t>(columns_));
}

int ColumnImage::OldestSlot() const {
    // Adding the width keeps the remainder from going negative: with 4 columns, all held, and the
    // newest in slot 1, (1 - 3 + 4) % 4 gives slot 2.
    return count_ == 0 ? 0 : (newest_ - (count_ - 1) + columns_) % columns_;
}
