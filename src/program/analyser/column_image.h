// The live spectrogram's image: the newest columns of row levels, as many as the
// plot is wide, in a ring per pixel row, so a new column costs one level per row
// and the older ones scroll left without being touched. Each row's ring lies
// together in memory, so a frame reads and draws the image row by row.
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
    // The ring of one row (0 at the bottom): the column `age` columns older than the
    // newest lies at (OldestSlot() + Count() - 1 - age) modulo Columns().
    std::span<const float> RowRing(int row) const;
    int OldestSlot() const;

  private:
    int columns_ = 0;
    int rows_ = 0;
    int count_ = 0;
    int newest_ = -1;
    std::vector<float> levels_;  // row by row, Columns() slots each
};
