// Share of the frames a device captures that a scope-style reader gets, against
// the real audio server (run it through capture_fidelity.sh). Each case runs the
// live scope's reading for five seconds on a looping ring of 1.3 frames' worth
// per sample per pixel: a steady tick of 1000 / fps ms asks for the capture
// cursor, locks the bytes from the last read position up to it and copies them.
// One channel: the program's own input and ring (the default source, a tone).
// Two channels: a two-channel ring on the input described "Oscilloscope Test
// Stereo Input", whose right channel is the left one negated.
// Counters: read_% (frames read per frame produced in the time between the
// first read that found sound and the last read), lapped (ticks whose position
// query or lock reported lost sound) and, with two channels, misaligned (frames
// whose right sample is not the left one negated, to the resampler's rounding).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "audio/create_sound_system.h"
#include "program/sound/audio_devices.h"
#include "support/services.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* StereoInput = "Oscilloscope Test Stereo Input";

// A looping two-channel ring of `seconds` on the stereo test input; nil if there
// is none.
SoundRef<IDirectSoundCaptureBuffer> StereoRing(SoundSystem& sound, std::int32_t rate,
                                               double seconds) {
    struct Wanted {
        GUID guid{};
        bool found = false;
    } wanted;
    sound.DirectSoundCaptureEnumerateA(
        [](GUID* guid, const char* description, const char*, void* context) {
            auto* w = static_cast<Wanted*>(context);
            if (guid != nullptr && std::string(description) == StereoInput) {
                w->guid = *guid;
                w->found = true;
            }
            return 1;
        },
        &wanted);
    SoundRef<IDirectSoundCapture8> device;
    SoundRef<IDirectSoundCaptureBuffer> ring;
    if (!wanted.found || sound.DirectSoundCaptureCreate8(&wanted.guid, device, nullptr) != DS_OK) {
        return ring;
    }
    const auto r = static_cast<DWORD>(rate);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, r, r * 4, 4, 16, 0};
    const auto frames = static_cast<DWORD>(rate * seconds);
    const DSCBUFFERDESC desc{DSCBufferDescSize, 0, frames * 4, 0, &format, 0, nullptr};
    device->CreateCaptureBuffer(&desc, ring, nullptr);
    return ring;
}

void ScopeReads(benchmark::State& state) {
    const auto rate = static_cast<std::int32_t>(state.range(0));
    const auto samplesPerPixel = static_cast<int>(state.range(1));
    const auto fps = static_cast<int>(state.range(2));
    const auto channels = static_cast<int>(state.range(3));
    auto sound = CreateSoundSystem();
    AudioDevices devices;
    SoundRef<IDirectSoundCaptureBuffer> stereo;
    IDirectSoundCaptureBuffer* opened = nullptr;
    if (channels == 2) {
        stereo = StereoRing(*sound, rate, samplesPerPixel * 1.3 / fps);
        opened = stereo.get();
    } else {
        ScriptedDialogs dialogs;
        bool startFailed = false;
        OpenOutputDevice(devices, *sound, nullptr, devices.LastResult);
        OpenCaptureDevice(devices, *sound, dialogs, startFailed, devices.LastResult);
        HRESULT result = startFailed ? DSERR_NODRIVER : DS_OK;
        OpenCaptureBuffer(devices, rate, result, samplesPerPixel * 1.3 / fps);
        opened = result == DS_OK ? devices.CaptureBuffer.get() : nullptr;
    }
    if (opened == nullptr || opened->Start(DSCBSTART_LOOPING) != DS_OK) {
        state.SkipWithError(channels == 2 ? "no two-channel capture device" : "no capture device");
        return;
    }
    IDirectSoundCaptureBuffer& ring = *opened;
    DSCBCAPS caps;
    caps.dwSize = DSCBCapsSize;
    ring.GetCaps(&caps);
    const auto length = static_cast<std::int64_t>(caps.dwBufferBytes);
    const int frameBytes = 2 * channels;
    std::vector<std::uint8_t> scope(static_cast<std::size_t>(length));

    for (auto _ : state) {
        const auto interval = std::chrono::milliseconds(1000 / fps);
        std::int64_t readPos = 0;
        std::int64_t samplesRead = 0;
        int lapped = 0;
        std::int64_t misaligned = 0;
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
                    got = (bytes1 + bytes2) / frameBytes;
                    if (channels == 2) {
                        std::vector<std::int16_t> frames(static_cast<std::size_t>(got) * 2);
                        std::memcpy(frames.data(), scope.data(), frames.size() * 2);
                        for (std::size_t i = 0; i < frames.size(); i += 2) {
                            misaligned += std::abs(frames[i] + frames[i + 1]) > 2;
                        }
                    }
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
        if (channels == 2) {
            state.counters["misaligned"] = static_cast<double>(misaligned);
        }
    }
    ring.Stop();
    stereo.reset();
    ReleaseSoundObjects(devices);
}

}  // namespace

BENCHMARK(ScopeReads)
    ->ArgNames({"rate", "spp", "fps", "ch"})
    ->Args({22050, 1, 50, 1})
    ->Args({22050, 1, 100, 1})
    ->Args({44100, 1, 50, 1})
    ->Args({190000, 1, 100, 1})
    ->Args({22050, 5, 50, 1})
    ->Args({8000, 1, 100, 1})
    ->Args({190000, 10, 20, 1})
    ->Args({8000, 1, 100, 2})
    ->Args({22050, 1, 50, 2})
    ->Args({22050, 1, 100, 2})
    ->Args({44100, 1, 50, 2})
    ->Args({96000, 1, 100, 2})
    ->Args({190000, 1, 100, 2})
    ->Args({192000, 1, 100, 2})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
