// What the spectrogram view keeps between frames: the live columns' maker and the
// image of the newest columns, already reduced to one level per pixel row, which
// scrolls by one pixel per column; and the recorded view's columns, computed once
// per recording and setting so paging through a recording is quick.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "analysis/spectrogram_columns.h"
#include "analysis/spectrogram_rows.h"
#include "analysis/window.h"
#include "program/analyser/column_image.h"

// Where the plot lies in the paint box's bitmap.
struct SpectrogramPlot {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    friend bool operator==(const SpectrogramPlot&, const SpectrogramPlot&) = default;
};

// Everything a column's rows depend on; columns made under other settings are
// dropped.
struct SpectrogramSettings {
    int Size = 0;
    WindowKind Window = WindowKind::Hann;
    int Hop = 0;
    double Rate = 0.0;
    bool Log = false;
    int Rows = 0;
    friend bool operator==(const SpectrogramSettings&, const SpectrogramSettings&) = default;
};

struct LiveSpectrogram {
    SpectrogramSettings Settings;
    std::unique_ptr<SpectrogramColumns> Columns;
    std::vector<RowBins> RowMap;
    ColumnImage Image;
    std::vector<float> Levels;  // one column's rows, reused
    // The tick of the last loss of sound seen: after a loss the block in progress is
    // dropped, so no column joins two moments.
    std::optional<std::uint32_t> SeenLoss;
    // Samples and columns since the view last started afresh.
    std::uint64_t SamplesFed = 0;
    std::uint64_t ColumnsMade = 0;
};

// The recording's columns, made as pages first need them.
struct RecordedSpectrogram {
    SpectrogramSettings Settings;
    const void* Recording = nullptr;  // the shown block's memory
    std::size_t RecordingSamples = 0;
    std::uint64_t RecordingEdits = 0;  // ShowDataEdits when the columns were made
    std::unique_ptr<ColumnTransform> Transform;
    std::vector<RowBins> RowMap;
    std::unordered_map<std::uint64_t, std::vector<float>> Columns;
    std::size_t CachedBytes = 0;
};

struct SpectrogramState {
    LiveSpectrogram Live;
    RecordedSpectrogram Recorded;
};
