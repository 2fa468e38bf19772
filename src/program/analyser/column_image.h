// The live spectrogram's image: the newest columns of row levels, as many as the
// plot is wide, in a ring, so a new column costs one column's copy and the older
// ones scroll left without being touched.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

class ColumnImage {
  public:
    // Room for `columns` columns of `rows` levels each, empty.
    void Reset(int columns, int rows);
    // Adds the newest column; the oldest falls out once the image is full. Takes the
    // first Rows() levels; rows it lacks read silence.
    void Push(std::span<const float> levels);

    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    // Columns held, at most Columns().
    int Count() const { return count_; }
    // The column `age` columns older than the newest (0 is the newest).
    std::span<const float> Column(int age) const;

  private:
    int columns_ = 0;
    int rows_ = 0;
    int count_ = 0;
    int newest_ = -1;
    std::vector<float> levels_;
};
