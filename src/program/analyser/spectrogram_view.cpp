/*
 * Captured samples become columns of levels in FeedSpectrogram, which pushes them into the live
 * image; ComposeSpectrogramFrame later paints that image, or the recorded page, between a black
 * background and the axes. Both meet in the state that SpectrogramStateOf makes on first use. The
 * image holds levels and not colours, so a change of TopDb or RangeDb recolours old columns at the
 * next frame, while a change of settings or plot is found by the next feed, which drops the image.
 */
#include "program/analyser/spectrogram_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "analysis/colour_map.h"
#include "analysis/spectrum.h"
#include "program/analyser/recorded_spectrogram.h"
#include "program/analyser/spectrogram_axes.h"
#include "program/shell/program.h"
#include "support/fixed_text.h"

namespace {

constexpr int TopMargin = 10;
constexpr int BottomMargin = 40;
constexpr TColor BackgroundColour = 0x000000;

TColor ToTColor(Rgb colour) {
    return static_cast<TColor>(colour.R) | static_cast<TColor>(colour.G) << 8 |
           static_cast<TColor>(colour.B) << 16;
}

// The colour of every table entry, as the bitmap takes it.
const std::array<TColor, ColourMapSize>& ColourTable() {
    static const std::array<TColor, ColourMapSize> table = [] {
        std::array<TColor, ColourMapSize> colours{};
        const auto map = ColourMapTable();
        for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = ToTColor(map[i]);
        return colours;
    }();
    return table;
}

// The bytes of every table entry's pixel in the bitmap's memory (blue, green, red,
// then the top byte, 0 for opaque), so a frame's columns are written without a
// call per pixel.
const std::array<std::array<std::uint8_t, 4>, ColourMapSize>& PixelTable() {
    static const std::array<std::array<std::uint8_t, 4>, ColourMapSize> table = [] {
        std::array<std::array<std::uint8_t, 4>, ColourMapSize> pixels{};
        const auto map = ColourMapTable();
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = {map[i].B, map[i].G, map[i].R, 0};
        return pixels;
    }();
    return table;
}

// Maps levels to table entries over the set range.
struct LevelScale {
    float Bottom;
    float PerDb;
    // Adding 0.5 before the cast rounds to the nearest entry: with Bottom -120 and PerDb 2, a
    // level of -60 gives 120.5 and so entry 120.
    std::size_t Index(float level) const {
        const float at = (level - Bottom) * PerDb + 0.5F;
        // Written as a negated test so that NaN, which fails every comparison, also gives entry 0
        // instead of reaching the cast, where its result would be undefined.
        if (!(at >= 1.0F)) return 0;
        return at >= ColourMapSize ? ColourMapSize - 1 : static_cast<std::size_t>(at);
    }
};

LevelScale ScaleOf(const Program& program) {
    // At least 1 dB, so the division below never meets zero. TopDb itself lands on the last entry
    // and the level one range below it on the first.
    const double range = std::max(program.RangeDb, 1.0);
    return {static_cast<float>(program.TopDb - range),
            static_cast<float>((ColourMapSize - 1) / range)};
}

void ResetLive(LiveSpectrogram& live, const SpectrogramSettings& settings, int width) {
    live.Settings = settings;
    live.Columns =
        std::make_unique<SpectrogramColumns>(settings.Size, settings.Window, settings.Hop);
    live.RowMap = MapRowsToBins({settings.Rows, settings.Rate, settings.Log}, settings.Size);
    live.Image.Reset(width, settings.Rows);
    live.Levels.assign(static_cast<std::size_t>(std::max(settings.Rows, 0)), 0.0F);
    live.SamplesFed = 0;
    live.ColumnsMade = 0;
}

// The live image's columns with the newest at the plot's right edge, drawn row by
// row straight into the bitmap's memory.
void DrawLiveColumns(Program& program, const SpectrogramPlot& plot) {
    const ColumnImage& image = SpectrogramStateOf(program).Live.Image;
    BMFast& bitmap = *program.Drawing.DrawBitmap;
    const int count = image.Count();
    const int bottom = plot.Top + plot.Height - 1;
    // A part-filled image sits against the right edge: Left 10, Width 600 and 200 columns start at
    // x 410.
    const int left = plot.Left + plot.Width - count;
    // After a resize the image keeps its old size until the next feed, so a frame in between draws
    // no columns. The two corners are tested because the loop below writes to memory unchecked,
    // four bytes a pixel.
    if (image.Rows() != plot.Height || image.Columns() != plot.Width || count == 0 ||
        bitmap.BytesPerPixel != 4 || !bitmap.Inside(left, plot.Top) ||
        !bitmap.Inside(left + count - 1, bottom)) {
        return;
    }
    const LevelScale scale = ScaleOf(program);
    const auto& pixels = PixelTable();
    const int columns = image.Columns();
    for (int r = 0; r < plot.Height; ++r) {
        const auto ring = image.RowRing(r);
        std::uint8_t* at = bitmap.Bits + bitmap.Offset(left, bottom - r);
        // The columns lie in a ring: with 600 slots and the oldest in 598, the walk goes 598, 599,
        // 0, 1.
        int slot = image.OldestSlot();
        for (int i = 0; i < count; ++i, at += 4) {
            std::memcpy(at, pixels[scale.Index(ring[static_cast<std::size_t>(slot)])].data(), 4);
            if (++slot == columns) slot = 0;
        }
    }
}

}  // namespace

SpectrogramState& SpectrogramStateOf(Program& program) {
    if (!program.Spectrogram) program.Spectrogram = std::make_shared<SpectrogramState>();
    return *program.Spectrogram;
}

SpectrogramPlot SpectrogramPlotOf(const Program& program) {
    const BMFast* bitmap = program.Drawing.DrawBitmap.get();
    if (!bitmap) return {};
    // The trace is centred: a clip width of 1000 and a trace of 800 leave 100 at the left. In a
    // bitmap 850 wide the width is then cut to 750.
    const int left = std::max((program.Drawing.ClipRect.Width - program.TraceWidth) / 2, 0);
    const int width = std::clamp(program.TraceWidth, 0, std::max(bitmap->Width - left, 0));
    const int height = std::max(bitmap->Height - TopMargin - BottomMargin, 0);
    return {left, TopMargin, width, height};
}

double SpectrogramRate(const Program& program) {
    // A recording plays at the rate it was made or loaded at.
    const auto played = program.Audio.PlaybackFormat.nSamplesPerSec;
    if (program.Mode == OperatingMode::ShowingRecording && played > 0) {
        return static_cast<double>(played);
    }
    const auto rate = program.Audio.CaptureFormat.nSamplesPerSec;
    return rate > 0 ? static_cast<double>(rate) : static_cast<double>(program.SampleRate);
}

SpectrogramSettings CurrentSpectrogramSettings(const Program& program, double rate, int rows) {
    // The braces fill SpectrogramSettings by position, so the order here must follow the order of
    // its fields.
    return {program.FftSize,
            program.FftWindow,
            HopOf(program.FftSize, program.SpectrogramOverlap),
            rate,
            program.LogFrequency,
            rows};
}

void FeedSpectrogram(Program& program, const std::int16_t* samples, std::size_t count) {
    if (program.View != ViewKind::Spectrogram || samples == nullptr || count == 0) return;
    if (!IsFftSize(program.FftSize)) return;
    const SpectrogramPlot plot = SpectrogramPlotOf(program);
    LiveSpectrogram& live = SpectrogramStateOf(program).Live;
    const SpectrogramSettings settings =
        CurrentSpectrogramSettings(program, SpectrogramRate(program), plot.Height);
    // The width is no part of the settings, so it is compared on its own; the height is there as
    // Rows.
    if (!live.Columns || !(live.Settings == settings) || live.Image.Columns() != plot.Width) {
        ResetLive(live, settings, plot.Width);
    }
    // Restart leaves the image and its older columns alone; the tick is noted so that one loss is
    // answered once.
    if (program.SoundLostTick && program.SoundLostTick != live.SeenLoss) {
        live.Columns->Restart();
        live.SeenLoss = program.SoundLostTick;
    }
    live.Columns->Feed({samples, count}, [&live](std::span<const double> power) {
        RowLevels(power, live.RowMap, live.Levels);
        live.Image.Push(live.Levels);
    });
    live.SamplesFed = live.Columns->SamplesFed();
    live.ColumnsMade = live.Columns->ColumnsMade();
}

void SetSpectrogramOverlap(Program& program, double overlap) {
    for (const double offered : SpectrogramOverlaps) {
        if (offered == overlap) program.SpectrogramOverlap = overlap;
    }
}

void ComposeSpectrogramFrame(Program& program) {
    if (!program.Drawing.DrawBitmap) return;
    BMFast& bitmap = *program.Drawing.DrawBitmap;
    // The whole bitmap is cleared first, so columns of an earlier frame do not stay where this one
    // draws none.
    bitmap.FillRect(0, 0, bitmap.Width - 1, bitmap.Height - 1, BackgroundColour);
    const SpectrogramPlot plot = SpectrogramPlotOf(program);
    if (plot.Width <= 0 || plot.Height <= 0) return;
    if (program.Mode == OperatingMode::ShowingRecording) {
        DrawRecordedPage(program, plot);
    } else {
        DrawLiveColumns(program, plot);
    }
    DrawSpectrogramAxes(program, plot);
}

// Goes through the same scale and index as the drawn pixels, so a colour got here matches a column
// of that level.
TColor SpectrogramColour(const Program& program, float levelDb) {
    return ColourTable()[ScaleOf(program).Index(levelDb)];
}

void DrawSpectrogramColumn(Program& program, const SpectrogramPlot& plot, int x,
                           std::span<const float> levels) {
    BMFast& bitmap = *program.Drawing.DrawBitmap;
    const int column = plot.Left + x;
    const int bottom = plot.Top + plot.Height - 1;
    // bottom + 1 counts the bitmap rows from the plot's bottom to the top, which cuts a plot that
    // begins above the bitmap: Top -2 and Height 6 give bottom 3, and at most 4 rows are drawn.
    const int rows = std::min({static_cast<int>(levels.size()), plot.Height, bottom + 1});
    if (rows <= 0 || !bitmap.Inside(column, bottom) || bitmap.BytesPerPixel != 4) return;
    const LevelScale scale = ScaleOf(program);
    const auto& pixels = PixelTable();
    // Rows are stored bottom-up: one row up the screen is one row on in memory.
    std::uint8_t* at = bitmap.Bits + bitmap.Offset(column, bottom);
    const auto stride = static_cast<std::size_t>(bitmap.Width) * 4;
    for (int r = 0; r < rows; ++r, at += stride) {
        std::memcpy(at, pixels[scale.Index(levels[static_cast<std::size_t>(r)])].data(), 4);
    }
}

std::string SpectrogramLabel(const Program& program) {
    const int hop = HopOf(program.FftSize, program.SpectrogramOverlap);
    const double rate = SpectrogramRate(program);
    // An overlap of 0.875 reads 87.5 and one of 0.75 reads 75, its ".0" cut off.
    std::string overlap = FixedText(program.SpectrogramOverlap * 100, 1);
    if (overlap.ends_with(".0")) overlap.resize(overlap.size() - 2);
    // The hop is shown in milliseconds: 2048 samples at 48000 a second are 42.7 ms.
    return "FFT " + std::to_string(program.FftSize) + " " +
           std::string(WindowName(program.FftWindow)) + ", overlap " + overlap +
           " % (column every " + FixedText(hop / rate * 1000, 1) + " ms), " +
           FixedText(program.TopDb, 0) + " to " + FixedText(program.TopDb - program.RangeDb, 0) +
           " dB";
}

// Before the view's first use there is no state, and none is made just to be read.
std::uint64_t SpectrogramSamplesFed(const Program& program) {
    return program.Spectrogram ? program.Spectrogram->Live.SamplesFed : 0;
}

std::uint64_t SpectrogramColumnsMade(const Program& program) {
    return program.Spectrogram ? program.Spectrogram->Live.ColumnsMade : 0;
}
