// Share of the samples a device captures that a scope-style reader gets, against
// the real audio server (run it through capture_fidelity.sh). Each case runs the
// live scope's reading for five seconds on a looping ring of 1.3 frames' worth
// per sample per pixel: a steady tick of 1000 / fps ms asks for the capture
// cursor, locks the bytes from the last read position up to it and copies them.
// Counters: read_% (samples read per sample produced in the time between the
// first read that found sound and the last read) and lapped (ticks whose position
// query or lock reported lost sound).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "audio/create_sound_system.h"
#include "program/sound/audio_devices.h"
#include "support/services.h"

namespace {

using Clock = std::chrono::steady_clock;

void ScopeReads(benchmark::State& state) {
    const auto rate = static_cast<std::int32_t>(state.range(0));
    const auto samplesPerPixel = static_cast<int>(state.range(1));
    const auto fps = static_cast<int>(state.range(2));
    auto sound = CreateSoundSystem();
    AudioDevices devices;
    ScriptedDialogs dialogs;
    bool startFailed = false;
    OpenOutputDevice(devices, *sound, nullptr, devices.LastResult);
    OpenCaptureDevice(devices, *sound, dialogs, startFailed, devices.LastResult);
    HRESULT result = startFailed ? DSERR_NODRIVER : DS_OK;
    OpenCaptureBuffer(devices, rate, result, samplesPerPixel * 1.3 / fps);
    if (result != DS_OK || !devices.CaptureBuffer ||
        devices.CaptureBuffer->Start(DSCBSTART_LOOPING) != DS_OK) {
        state.SkipWithError("no capture device");
        return;
    }
    IDirectSoundCaptureBuffer& ring = *devices.CaptureBuffer;
    const auto length = static_cast<std::int64_t>(devices.CaptureBufferDesc.dwBufferBytes);
    std::vector<std::uint8_t> scope(static_cast<std::size_t>(length));

    for (auto _ : state) {
        const auto interval = std::chrono::milliseconds(1000 / fps);
        std::int64_t readPos = 0;
        std::int64_t samplesRead = 0;
        int lapped = 0;
        bool counting = false;
        Clock::time_point first;
        Clock::time_point last;
        auto next = Clock::now();
        const auto end = next + std::chrono::seconds(5);
        while (Clock::now() < end) {
            next += interval;
            std::this_thread::sleep_until(next);
            QCoreApplication::processEvents();
            DWORD cursor = 0;
            if (ring.GetCurrentPosition(&cursor, nullptr) != DS_OK) {
                ++lapped;
                continue;
            }
            const std::int64_t bytes =
                cursor >= readPos ? cursor - readPos : length - readPos + cursor;
            std::int64_t got = 0;
            if (bytes > 0) {
                void* audio1 = nullptr;
                void* audio2 = nullptr;
                DWORD bytes1 = 0;
                DWORD bytes2 = 0;
                if (ring.Lock(static_cast<DWORD>(readPos), static_cast<DWORD>(bytes), &audio1,
                              &bytes1, &audio2, &bytes2, 0) == DS_OK) {
                    std::memcpy(scope.data(), audio1, bytes1);
                    if (audio2 != nullptr) std::memcpy(scope.data() + bytes1, audio2, bytes2);
                    ring.Unlock(audio1, bytes1, audio2, bytes2);
                    got = (bytes1 + bytes2) / 2;
                } else {
                    ++lapped;
                }
            }
            readPos = cursor;
            last = Clock::now();
            if (counting) {
                samplesRead += got;
            } else if (got > 0) {
                counting = true;
                first = last;
            }
        }
        const double elapsed = std::chrono::duration<double>(last - first).count();
        state.counters["read_%"] = counting ? 100.0 * samplesRead / (elapsed * rate) : 0.0;
        state.counters["lapped"] = lapped;
    }
    ring.Stop();
    ReleaseSoundObjects(devices);
}

}  // namespace

BENCHMARK(ScopeReads)
    ->ArgNames({"rate", "spp", "fps"})
    ->Args({22050, 1, 50})
    ->Args({22050, 1, 100})
    ->Args({44100, 1, 50})
    ->Args({190000, 1, 100})
    ->Args({22050, 5, 50})
    ->Args({8000, 1, 100})
    ->Args({190000, 10, 20})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
