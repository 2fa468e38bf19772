// Stopping a long recording: the click on "Stop.." at 580 s of 190,000 Hz sound
// (220 MB in the capture buffer) until the control panel is updated, which copies
// the capture into the recording's own block. The resident memory after the stop
// is reported beside the bytes that the recording and the capture buffer hold.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <fstream>
#include <string>

#include "program/bench_program.h"
#include "program/shell/form_controls.h"
#include "program/shell/panel.h"
#include "program/shell/program.h"
#include "program/shell/start_up.h"
#include "program/shell/wiring.h"

namespace {

// The process's resident memory in bytes, from /proc.
double ResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmRSS:") {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    }
    return 0;
}

constexpr std::uint32_t RecordedMilliseconds = 580'000;

void StopLongRecording(benchmark::State& state) {
    BenchProgram bench(625, 395);
    Program& program = bench.program;
    program.Form.TrackBar3.SetPosition(24);  // 190,000 Hz

    double resident = 0;
    double recorded = 0;
    double captureBuffer = 0;
    for (auto _ : state) {
        state.PauseTiming();
        program.Form.RecordBtn.Click();
        bench.sound.AdvanceMilliseconds(RecordedMilliseconds);
        bench.clock.Advance(RecordedMilliseconds);
        DWORD position = 0;  // lets the virtual device write the sound before the clock starts
        program.Audio.CaptureBuffer->GetCurrentPosition(&position, nullptr);
        state.ResumeTiming();

        program.Form.RecordBtn.Click();

        state.PauseTiming();
        if (program.Mode != OperatingMode::IdleWithRecording) state.SkipWithError("no stop");
        resident = ResidentBytes();
        recorded = program.RecordedBytes;
        captureBuffer = program.Audio.CaptureBufferDesc.dwBufferBytes;
        program.Form.StartOscBtn.Click();  // back to the scope for the next round
        state.ResumeTiming();
    }
    state.counters["recorded_MB"] = recorded / 1e6;
    state.counters["capture_buffer_MB"] = captureBuffer / 1e6;
    state.counters["resident_MB"] = resident / 1e6;
}

}  // namespace

BENCHMARK(StopLongRecording)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
