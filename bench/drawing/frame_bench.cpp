// A frame of the live scope without its text: restore the cached grid into the
// drawing bitmap (one CopyPixels), then draw the trace as one half-transparent
// polyline of five samples per pixel, as the trace rendering does. A plain memcpy of
// the same number of bytes is the baseline.
//
// The cost of the polyline grows with the number of pixels it covers, so two inputs
// are measured: a loud 1 kHz tone (long steep segments, the expensive case) and a
// quieter 100 Hz tone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

#include "drawing/drawing_state.h"

namespace {

constexpr int SamplesPerPixel = 5;

struct Tone {
    double hertz;
    double amplitude;  // of full scale
};
constexpr Tone Loud1k{1000.0, 0.8};
constexpr Tone Quiet100{100.0, 0.3};

struct Frame {
    DrawingState state;
    BMFast grid;
    std::vector<TPoint> trace;
    std::int64_t steps = 0;  // pixels the polyline plots

    // A paint box client area of width x height pixels (inclusive right and bottom).
    Frame(int width, int height, Tone tone) {
        SetFromRect(TRect{0, 0, width, height}, state.ClipRect);
        state.ScratchRect.Assign(state.ClipRect);
        state.InitDrawing();
        BMFast& bitmap = *state.DrawBitmap;
        const int traceWidth = static_cast<int>(std::lrint(0.9 * bitmap.Width));
        const int traceHeight = static_cast<int>(std::lrint(0.9 * bitmap.Height));
        const int left = (state.ClipRect.Width - traceWidth) / 2;
        const int centreY = state.ClipRect.Height / 2;

        // A grid of horizontal and vertical lines over the background.
        state.SetPlotTarget(1);
        bitmap.FillRect(0, 0, bitmap.Width - 1, bitmap.Height - 1, 0x103010);
        state.SetDrawColor(0x604020);
        for (int i = -10; i <= 10; ++i) {
            state.MoveTo(30, centreY + i * (traceHeight / 20));
            state.LineTo(bitmap.Width - 30, centreY + i * (traceHeight / 20));
        }
        for (int x = left; x < left + traceWidth; x += traceWidth / 10) {
            state.MoveTo(x, bitmap.Height - 30);
            state.LineTo(x, 10);
        }
        grid.AssignFrom(bitmap);

        // The tone sampled at 22050 Hz, with a little noise.
        const int count = traceWidth * SamplesPerPixel;
        const double yScale = traceHeight / 65536.0;
        std::uint32_t noise = 12345;
        for (int i = 0; i < count; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const double sample = 32767.0 * tone.amplitude *
                                      std::sin(2 * std::numbers::pi * tone.hertz * i / 22050.0) +
                                  static_cast<double>(noise >> 22) - 512.0;
            trace.push_back(
                {static_cast<std::int32_t>(std::lrint(left + i / double(SamplesPerPixel))),
                 static_cast<std::int32_t>(std::lrint(centreY - sample * yScale))});
        }
        for (std::size_t i = 1; i < trace.size(); ++i) {
            steps += std::max(std::abs(trace[i].X - trace[i - 1].X),
                              std::abs(trace[i].Y - trace[i - 1].Y));
        }
    }

    void Draw() {
        state.DrawBitmap->CopyPixels(grid);
        state.SetPlotTarget(1);
        state.SetPenWidth(1, 1.0);
        state.SetDrawColor(0x8000FFFF);
        state.MoveTo(trace[0].X, trace[0].Y);
        for (std::size_t i = 1; i < trace.size(); ++i) state.LineTo(trace[i].X, trace[i].Y);
    }
};

void BM_Frame(benchmark::State& bench, int width, int height, Tone tone) {
    Frame frame(width, height, tone);
    for (auto _ : bench) {
        frame.Draw();
        benchmark::DoNotOptimize(frame.state.DrawBitmap->Bits);
        benchmark::ClobberMemory();
    }
    bench.counters["points"] = static_cast<double>(frame.trace.size());
    bench.counters["plotted"] = static_cast<double>(frame.steps);
}

void BM_Memcpy(benchmark::State& bench, int width, int height) {
    const std::size_t bytes = std::size_t(width + 1) / 2 * 2 * std::size_t(height + 1) * 4;
    std::vector<std::uint8_t> source(bytes, 1), target(bytes);
    for (auto _ : bench) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK_CAPTURE(BM_Frame, 626x396_loud_1k, 625, 395, Loud1k)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Frame, 626x396_quiet_100, 625, 395, Quiet100)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Memcpy, 626x396, 625, 395)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Frame, 1920x1080_loud_1k, 1919, 1079, Loud1k)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Frame, 1920x1080_quiet_100, 1919, 1079, Quiet100)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Memcpy, 1920x1080, 1919, 1079)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
