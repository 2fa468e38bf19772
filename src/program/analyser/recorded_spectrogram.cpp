/*
 * Turns a page of the recording into spectrogram columns and draws them pixel by pixel.
 * DrawRecordedPage works out which columns belong to a pixel and asks RecordedColumn for each;
 * that has ReadyCache check the cache against the program's state before a column is looked up or
 * computed. The cache lives in the program's spectrogram state, so columns outlast a page. A
 * returned span is good only until the cache is next emptied, so its levels are used before
 * another column is asked for.
 */
#include "program/analyser/recorded_spectrogram.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/spectrum.h"
#include "program/analyser/spectrogram_view.h"
#include "program/shell/program.h"

namespace {

// The recording's columns kept at most: beyond this many bytes the cache starts
// afresh, so a long recording at a small hop cannot take the memory.
constexpr std::size_t CacheLimitBytes = std::size_t{64} << 20;

// Readies the cache for the recording shown and the settings now; drops columns
// made for anything else, or before an edit of the recording in place.
RecordedSpectrogram& ReadyCache(Program& program, int rows) {
    RecordedSpectrogram& recorded = SpectrogramStateOf(program).Recorded;
    const auto samples = ShownRecording(program);
    const SpectrogramSettings settings =
        CurrentSpectrogramSettings(program, SpectrogramRate(program), rows);
    // An edit in place can leave address and length as they were, so the edit count is compared
    // too; a null transform marks a cache not yet made ready.
    if (recorded.Settings == settings && recorded.Recording == samples.data() &&
        recorded.RecordingSamples == samples.size() &&
        recorded.RecordingEdits == program.ShowDataEdits && recorded.Transform) {
        return recorded;
    }
    recorded.Settings = settings;
    recorded.Recording = samples.data();
    recorded.RecordingSamples = samples.size();
    recorded.RecordingEdits = program.ShowDataEdits;
    recorded.Columns.clear();
    recorded.CachedBytes = 0;
    recorded.RowMap = MapRowsToBins({rows, settings.Rate, settings.Log}, settings.Size);
    recorded.Transform = std::make_unique<ColumnTransform>(settings.Size, settings.Window);
    return recorded;
}

}  // namespace

std::span<const std::int16_t> ShownRecording(const Program& program) {
    const SampleBlock& block = program.ShowFromMemory ? program.ShowData : program.RecordedData;
    const std::int64_t bytes =
        program.ShowFromMemory ? program.RecordingCopyBytes : program.RecordedBytes;
    const auto samples = block.Samples();
    // A negative byte count is raised to zero before the cast, which would make it huge; the
    // division drops a sample cut short.
    const auto count =
        static_cast<std::size_t>(std::max<std::int64_t>(bytes, 0)) / SampleBlock::SampleBytes;
    return samples.first(std::min(samples.size(), count));
}

std::int64_t FirstShownSample(const Program& program) {
    const std::int32_t blockAlign = program.Audio.CaptureFormat.nBlockAlign;
    // The scroll bar counts in bytes: with 2 bytes a block, position 4,096 is sample 2,048.
    return blockAlign > 0 ? program.Form.ScrollBar1.Position() / blockAlign : 0;
}

std::span<const float> RecordedColumn(Program& program, std::uint64_t k) {
    if (!IsFftSize(program.FftSize)) return {};
    const SpectrogramPlot plot = SpectrogramPlotOf(program);
    RecordedSpectrogram& recorded = ReadyCache(program, plot.Height);
    const SpectrogramSettings& settings = recorded.Settings;
    if (k >= ColumnCount(recorded.RecordingSamples, settings.Size, settings.Hop)) return {};
    auto found = recorded.Columns.find(k);
    if (found == recorded.Columns.end()) {
        const std::size_t rowBytes = static_cast<std::size_t>(settings.Rows) * sizeof(float);
        // Tested before the column is added: at 512 rows a column takes 2,048 bytes, so 32,768 fit
        // and the next one empties the cache first.
        if (recorded.CachedBytes + rowBytes > CacheLimitBytes) {
            recorded.Columns.clear();
            recorded.CachedBytes = 0;
        }
        const auto samples =
            ShownRecording(program).subspan(k * static_cast<std::uint64_t>(settings.Hop));
        std::vector<float> levels(static_cast<std::size_t>(settings.Rows));
        RowLevels(recorded.Transform->Compute(samples), recorded.RowMap, levels);
        recorded.CachedBytes += rowBytes;
        found = recorded.Columns.emplace(k, std::move(levels)).first;
    }
    return found->second;
}

void DrawRecordedPage(Program& program, const SpectrogramPlot& plot) {
    if (!IsFftSize(program.FftSize) || program.SamplesPerPixel <= 0) return;
    const std::int64_t total = static_cast<std::int64_t>(ShownRecording(program).size());
    const std::int64_t size = program.FftSize;
    const std::int64_t hop = HopOf(program.FftSize, program.SpectrogramOverlap);
    const auto count = static_cast<std::int64_t>(
        ColumnCount(static_cast<std::uint64_t>(total), program.FftSize, static_cast<int>(hop)));
    // With no columns the clamp below would get an upper bound of -1, under its lower one.
    if (count == 0) return;
    const std::int64_t first = FirstShownSample(program);
    const std::int64_t perPixel = program.SamplesPerPixel;
    std::vector<float> pixel(static_cast<std::size_t>(plot.Height));
    for (int x = 0; x < plot.Width; ++x) {
        const std::int64_t begin = first + x * perPixel;
        if (begin >= total) break;
        const std::int64_t end = begin + perPixel;
        // Columns whose middle, k x hop + size / 2, lies in [begin, end).
        const auto firstWithin = [&](std::int64_t sample) {
            // The division rounds up, to the first column whose middle is at or after the sample:
            // with size 8,192 and hop 2,048, sample 10,000 gives offset 5,904 and column 3, its
            // middle at 10,240.
            const std::int64_t offset = sample - size / 2;
            return offset <= 0 ? 0 : (offset + hop - 1) / hop;
        };
        std::int64_t from = firstWithin(begin);
        std::int64_t to = std::min(firstWithin(end), count) - 1;
        if (from > to) {
            // A pixel narrower than the hop can fall between two middles: at those settings
            // samples 10,000 to 10,100 give from 3 and to 2, and 5,954 / 2,048 rounds to column 3.
            const double middle = (begin + end) / 2.0 - size / 2.0;
            from = to = std::clamp<std::int64_t>(std::llround(middle / hop), 0, count - 1);
        }
        std::fill(pixel.begin(), pixel.end(), static_cast<float>(SilenceDbfs));
        for (std::int64_t k = from; k <= to; ++k) {
            const auto levels = RecordedColumn(program, static_cast<std::uint64_t>(k));
            for (std::size_t r = 0; r < std::min(levels.size(), pixel.size()); ++r) {
                pixel[r] = std::max(pixel[r], levels[r]);
            }
        }
        DrawSpectrogramColumn(program, plot, x, pixel);
    }
}
