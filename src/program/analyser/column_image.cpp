#include "program/analyser/column_image.h"

#include <algorithm>

#include "analysis/spectrum.h"

void ColumnImage::Reset(int columns, int rows) {
    columns_ = std::max(columns, 0);
    rows_ = std::max(rows, 0);
    count_ = 0;
    newest_ = -1;
    levels_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), 0.0F);
}

void ColumnImage::Push(std::span<const float> levels) {
    if (columns_ == 0 || rows_ == 0) return;
    newest_ = (newest_ + 1) % columns_;
    count_ = std::min(count_ + 1, columns_);
    const auto rows = static_cast<std::size_t>(rows_);
    const std::size_t take = std::min(rows, levels.size());
    const auto at = levels_.begin() + static_cast<std::ptrdiff_t>(newest_ * rows);
    std::copy_n(levels.begin(), take, at);
    std::fill(at + static_cast<std::ptrdiff_t>(take), at + static_cast<std::ptrdiff_t>(rows),
              static_cast<float>(SilenceDbfs));
}

std::span<const float> ColumnImage::Column(int age) const {
    if (age < 0 || age >= count_) return {};
    const int slot = (newest_ - age + columns_) % columns_;
    return std::span(levels_).subspan(
        static_cast<std::size_t>(slot) * static_cast<std::size_t>(rows_),
        static_cast<std::size_t>(rows_));
}
