// A sound backend on an audio server (OSCILLOSCOPE_AUDIO: pulse or qt) against a
// real server. Runs under
// with_private_pulse.sh, which provides a null sink, a source described
// "Oscilloscope Test Audio Input" that hears the sink, and (for the capture cases)
// a 1000 Hz tone at half of full scale played into the sink.
#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "audio/create_sound_system.h"
#include "crossing_frequency.h"
#include "program/sound/audio_devices.h"
#include "support/services.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int32_t Rate = 22050;

struct Tone {
    double frequency = 0;
    double amplitude = 0;  // RMS x sqrt 2
};

// Frequency from the interpolated rising zero crossings and amplitude from the RMS.
Tone Measure(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
    Tone tone;
    tone.frequency = CrossingFrequency(std::span(samples).subspan(from, to - from), Rate);
    double squares = 0;
    for (std::size_t i = from; i < to; ++i) {
        squares += static_cast<double>(samples[i]) * samples[i];
    }
    tone.amplitude = std::sqrt(squares / static_cast<double>(to - from)) * std::numbers::sqrt2;
    return tone;
}

// Frequency from the median spacing of the rising zero crossings: played sound
// passes the server's null sink, which may stretch a moment of it on a busy
// machine; the median reads the tone itself.
double MedianFrequency(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
    std::vector<double> crossings;
    for (std::size_t i = from + 1; i < to; ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            const double a = samples[i - 1];
            const double b = samples[i];
            crossings.push_back(static_cast<double>(i - 1) + (-a) / (b - a));
        }
    }
    if (crossings.size() < 3) {
        return 0;
    }
    std::vector<double> periods;
    for (std::size_t i = 1; i < crossings.size(); ++i) {
        periods.push_back(crossings[i] - crossings[i - 1]);
    }
    std::nth_element(periods.begin(),
                     periods.begin() + static_cast<std::ptrdiff_t>(periods.size() / 2),
                     periods.end());
    return Rate / periods[periods.size() / 2];
}

// Samples in [from, to) whose magnitude passes `level`.
std::size_t CountAbove(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to,
                       int level) {
    std::size_t count = 0;
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i) {
        count += std::abs(samples[i]) > level ? 1 : 0;
    }
    return count;
}

// Index of the first sample whose magnitude passes `level`.
std::optional<std::size_t> SignalStart(const std::vector<std::int16_t>& samples, int level) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > level) {
            return i;
        }
    }
    return std::nullopt;
}

// The smallest peak over consecutive 10 ms windows: low when data is missing.
int SmallestWindowPeak(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
    int smallest = 1 << 20;
    const std::size_t window = Rate / 100;
    for (std::size_t start = from; start + window <= to; start += window) {
        int peak = 0;
        for (std::size_t i = start; i < start + window; ++i) {
            peak = std::max(peak, std::abs(int{samples[i]}));
        }
        smallest = std::min(smallest, peak);
    }
    return smallest;
}

class RealAudio : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_STRNE(std::getenv("OSCILLOSCOPE_AUDIO"), "virtual");
        sound = CreateSoundSystem();
        OpenOutputDevice(devices, *sound, nullptr, devices.LastResult);
        ASSERT_EQ(devices.LastResult, DS_OK);
        OpenCaptureDevice(devices, *sound, dialogs, startFailed, devices.LastResult);
        ASSERT_TRUE(dialogs.Messages.empty());
        ASSERT_FALSE(startFailed);
        ASSERT_EQ(devices.CaptureDeviceName, "Oscilloscope Test Audio Input");
        ASSERT_TRUE(devices.CaptureDevice);
        ASSERT_EQ(devices.LastResult, DS_OK);
    }
    void TearDown() override {
        ReleaseSoundObjects(devices);
        sound.reset();
    }

    // Reads what the looping ring captured since the last call, as the scope does.
    void ReadNew(std::vector<std::int16_t>& into) {
        DWORD cursor = 0;
        ASSERT_EQ(devices.CaptureBuffer->GetCurrentPosition(&cursor, nullptr), DS_OK);
        const DWORD ring = devices.CaptureBufferDesc.dwBufferBytes;
        const DWORD n = cursor >= readPos ? cursor - readPos : ring - readPos + cursor;
        if (n > 0) {
            void* audio1 = nullptr;
            void* audio2 = nullptr;
            DWORD bytes1 = 0;
            DWORD bytes2 = 0;
            ASSERT_EQ(
                devices.CaptureBuffer->Lock(readPos, n, &audio1, &bytes1, &audio2, &bytes2, 0),
                DS_OK);
            for (auto [audio, bytes] : {std::pair{audio1, bytes1}, std::pair{audio2, bytes2}}) {
                if (bytes == 0) {
                    continue;
                }
                const std::size_t at = into.size();
                into.resize(at + bytes / 2);
                std::memcpy(into.data() + at, audio, bytes / 2 * 2);
            }
            ASSERT_EQ(devices.CaptureBuffer->Unlock(audio1, bytes1, audio2, bytes2), DS_OK);
        }
        readPos = cursor;
    }
    // Ticks every 20 ms for `seconds`, reading the ring.
    void Scope(std::vector<std::int16_t>& into, double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            QCoreApplication::processEvents();
            QThread::msleep(20);
            ReadNew(into);
        }
    }

    std::unique_ptr<SoundSystem> sound;
    AudioDevices devices;
    ScriptedDialogs dialogs;
    bool startFailed = false;
    DWORD readPos = 0;
};

constexpr double PlayedAmplitude = 0.5 * 32767;

TEST_F(RealAudio, CaptureLoopingRingReceivesTheTone) {
    HRESULT result = 1;
    OpenCaptureBuffer(devices, Rate, result, 0.5);
    ASSERT_EQ(result, DS_OK);
    ASSERT_EQ(devices.CaptureBuffer->Start(DSCBSTART_LOOPING), DS_OK);
    std::vector<std::int16_t> samples;
    // The null sink may take up to about 2 s before the tone comes through.
    Scope(samples, 4.0);
    const auto start = SignalStart(samples, static_cast<int>(PlayedAmplitude / 3));
    ASSERT_TRUE(start) << "no tone in " << samples.size() << " samples";
    const std::size_t from = *start + Rate / 5;
    ASSERT_GT(samples.size(), from + Rate) << "less than a second of tone";
    const Tone tone = Measure(samples, from, samples.size());
    EXPECT_NEAR(tone.frequency, 1000.0, 10.0);
    EXPECT_NEAR(tone.amplitude, PlayedAmplitude, PlayedAmplitude * 0.1);
    // Every 10 ms of the stream carries the tone: nothing lost between ticks.
    EXPECT_GT(SmallestWindowPeak(samples, from, samples.size()), PlayedAmplitude * 0.8);
    ASSERT_EQ(devices.CaptureBuffer->Stop(), DS_OK);
}

TEST_F(RealAudio, CaptureGoesOnWhileTheUserInterfaceThreadIsBusy) {
    // Let the tone reach the source first.
    HRESULT result = 1;
    OpenCaptureBuffer(devices, Rate, result, 0.5);
    ASSERT_EQ(devices.CaptureBuffer->Start(DSCBSTART_LOOPING), DS_OK);
    std::vector<std::int16_t> warmUp;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!SignalStart(warmUp, static_cast<int>(PlayedAmplitude / 3)) && Clock::now() < deadline) {
        Scope(warmUp, 0.2);
    }
    ASSERT_TRUE(SignalStart(warmUp, static_cast<int>(PlayedAmplitude / 3)));

    // A one-pass ring of 3 s, with the thread blocked for 1.5 s right after the start.
    OpenCaptureBuffer(devices, Rate, result, 3.0);
    ASSERT_EQ(result, DS_OK);
    const DWORD length = devices.CaptureBufferDesc.dwBufferBytes;
    ASSERT_EQ(devices.CaptureBuffer->Start(0), DS_OK);
    const auto started = Clock::now();
    QThread::msleep(1500);
    DWORD cursor = 0;
    ASSERT_EQ(devices.CaptureBuffer->GetCurrentPosition(&cursor, nullptr), DS_OK);
    // A stream may take a while to start; any real progress shows that capture does
    // not wait for this thread. The full ring checked below shows nothing was lost.
    EXPECT_GT(cursor, static_cast<DWORD>(0.3 * Rate * 2))
        << "capture stalled while the thread was busy";

    DWORD status = DSCBSTATUS_CAPTURING;
    while ((status & DSCBSTATUS_CAPTURING) != 0 &&
           Clock::now() - started < std::chrono::seconds(8)) {
        QThread::msleep(50);
        ASSERT_EQ(devices.CaptureBuffer->GetStatus(&status), DS_OK);
    }
    EXPECT_EQ(status, 0u) << "the one-pass capture did not end";
    ASSERT_EQ(devices.CaptureBuffer->GetCurrentPosition(&cursor, nullptr), DS_OK);
    EXPECT_EQ(cursor, length);

    void* audio1 = nullptr;
    DWORD bytes1 = 0;
    ASSERT_EQ(devices.CaptureBuffer->Lock(0, length, &audio1, &bytes1, nullptr, nullptr, 0), DS_OK);
    std::vector<std::int16_t> samples(bytes1 / 2);
    std::memcpy(samples.data(), audio1, samples.size() * 2);
    ASSERT_EQ(devices.CaptureBuffer->Unlock(audio1, bytes1, nullptr, 0), DS_OK);
    const Tone tone = Measure(samples, 0, samples.size());
    EXPECT_NEAR(tone.frequency, 1000.0, 10.0);
    EXPECT_NEAR(tone.amplitude, PlayedAmplitude, PlayedAmplitude * 0.1);
    EXPECT_GT(SmallestWindowPeak(samples, 0, samples.size()), PlayedAmplitude * 0.8);
}

// Fills a static secondary buffer from the playback description with a sine.
void FillSine(IDirectSoundBuffer& buffer, double frequency, double amplitude) {
    void* audio1 = nullptr;
    DWORD bytes1 = 0;
    ASSERT_EQ(buffer.Lock(0, 0, &audio1, &bytes1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    auto* samples = static_cast<std::int16_t*>(audio1);
    for (DWORD i = 0; i < bytes1 / 2; ++i) {
        samples[i] = static_cast<std::int16_t>(
            std::lrint(amplitude * std::sin(2 * std::numbers::pi * frequency * i / Rate)));
    }
    ASSERT_EQ(buffer.Unlock(audio1, bytes1, nullptr, 0), DS_OK);
}

TEST_F(RealAudio, PlaybackSecondaryBufferAndWaveOutAreCapturedBack) {
    HRESULT result = 1;
    SetUpPlaybackFormat(devices, Rate, 1.5, result);
    ASSERT_EQ(result, DS_OK);
    ASSERT_EQ(devices.SoundDevice->CreateSoundBuffer(&devices.PlaybackBufferDesc,
                                                     devices.PlayBuffer, nullptr),
              DS_OK);
    constexpr double Amplitude = 0.4 * 32767;
    FillSine(*devices.PlayBuffer, 500.0, Amplitude);

    OpenCaptureBuffer(devices, Rate, result, 0.5);
    ASSERT_EQ(result, DS_OK);
    ASSERT_EQ(devices.CaptureBuffer->Start(DSCBSTART_LOOPING), DS_OK);
    std::vector<std::int16_t> samples;
    Scope(samples, 0.3);
    const std::size_t before = samples.size();

    ASSERT_EQ(devices.PlayBuffer->Play(0, 0, 0), DS_OK);
    DWORD status = 0;
    DWORD cursor = 0;
    DWORD lastCursor = 0;
    bool sawPlaying = false;
    const auto started = Clock::now();
    do {
        Scope(samples, 0.05);
        ASSERT_EQ(devices.PlayBuffer->GetStatus(&status), DS_OK);
        ASSERT_EQ(devices.PlayBuffer->GetCurrentPosition(&cursor, nullptr), DS_OK);
        EXPECT_GE(cursor, lastCursor);
        lastCursor = cursor;
        sawPlaying = sawPlaying || (status & DSBSTATUS_PLAYING) != 0;
    } while ((status & DSBSTATUS_PLAYING) != 0 && Clock::now() - started < std::chrono::seconds(8));
    EXPECT_TRUE(sawPlaying);
    EXPECT_EQ(status, 0u) << "the buffer never reported its end";
    EXPECT_EQ(cursor, devices.PlaybackBufferDesc.dwBufferBytes);
    Scope(samples, 2.5);

    std::vector<std::int16_t> heard(samples.begin() + static_cast<std::ptrdiff_t>(before),
                                    samples.end());
    const auto start = SignalStart(heard, static_cast<int>(Amplitude / 3));
    ASSERT_TRUE(start) << "the played buffer was not heard";
    const std::size_t from = *start + Rate / 10;
    EXPECT_NEAR(MedianFrequency(heard, from, from + Rate), 500.0, 5.0);
    EXPECT_NEAR(Measure(heard, from, from + Rate).amplitude, Amplitude, Amplitude * 0.1);
    // All of the 1.5 s was heard: a sine is above half its peak two thirds of the time.
    EXPECT_NEAR(static_cast<double>(
                    CountAbove(heard, *start, heard.size(), static_cast<int>(Amplitude / 2))),
                1.5 * Rate * 2 / 3, 0.1 * 1.5 * Rate * 2 / 3);

    // A block through the waveform output, its memory reused at once.
    HWAVEOUT output = 0;
    ASSERT_EQ(
        sound->waveOutOpen(&output, WAVE_MAPPER, &devices.PlaybackFormat, 0, 0, CALLBACK_WINDOW),
        MMSYSERR_NOERROR);
    std::vector<std::int16_t> block(Rate);
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<std::int16_t>(std::lrint(
            Amplitude * std::sin(2 * std::numbers::pi * 700.0 * static_cast<double>(i) / Rate)));
    }
    WAVEHDR header;
    header.lpData = reinterpret_cast<char*>(block.data());
    header.dwBufferLength = static_cast<DWORD>(block.size() * 2);
    ASSERT_EQ(sound->waveOutPrepareHeader(output, &header, sizeof header), MMSYSERR_NOERROR);
    ASSERT_EQ(sound->waveOutWrite(output, &header, sizeof header), MMSYSERR_NOERROR);
    std::fill(block.begin(), block.end(), 0);
    const std::size_t waveStart = samples.size();
    Scope(samples, 3.0);
    EXPECT_EQ(sound->waveOutClose(output), MMSYSERR_NOERROR);
    std::vector<std::int16_t> wave(samples.begin() + static_cast<std::ptrdiff_t>(waveStart),
                                   samples.end());
    const auto waveHeard = SignalStart(wave, static_cast<int>(Amplitude / 3));
    ASSERT_TRUE(waveHeard) << "the waveform block was not heard";
    const std::size_t waveFrom = *waveHeard + Rate / 10;
    EXPECT_NEAR(MedianFrequency(wave, waveFrom, waveFrom + Rate / 2), 700.0, 7.0);
    EXPECT_NEAR(Measure(wave, waveFrom, waveFrom + Rate / 2).amplitude, Amplitude, Amplitude * 0.1);
    EXPECT_NEAR(static_cast<double>(
                    CountAbove(wave, *waveHeard, wave.size(), static_cast<int>(Amplitude / 2))),
                1.0 * Rate * 2 / 3, 0.1 * 1.0 * Rate * 2 / 3);
}

}  // namespace

namespace {

TEST_F(RealAudio, CaptureRingsFromMillisecondsTo600Seconds) {
    const struct {
        double seconds;
        DWORD flags;
    } cases[] = {// 7 ms: no whole number of these rings makes the 10 ms deliveries, so
                 // the looping cursor cannot land on the same place at every reading.
                 {0.007, DSCBSTART_LOOPING},
                 {600.0, 0},
                 {600.0, DSCBSTART_LOOPING}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        HRESULT result = 1;
        OpenCaptureBuffer(devices, Rate, result, c.seconds);
        ASSERT_EQ(result, DS_OK);
        const DWORD length = devices.CaptureBufferDesc.dwBufferBytes;
        ASSERT_EQ(devices.CaptureBuffer->Start(c.flags), DS_OK);
        // At least 20 readings, and until the cursor has moved (a stream may take a
        // while to start) and, in the long ring, 0.2 s of sound has come in.
        std::vector<DWORD> cursors;
        const auto moved = [&cursors] {
            return std::any_of(cursors.begin(), cursors.end(),
                               [&cursors](DWORD cursor) { return cursor != cursors.front(); });
        };
        const auto started = Clock::now();
        while (Clock::now() - started < std::chrono::seconds(3) &&
               (cursors.size() < 20 || !moved() ||
                (c.seconds > 1 && cursors.back() <= static_cast<DWORD>(0.2 * Rate * 2)))) {
            QThread::msleep(25);
            DWORD cursor = 0;
            ASSERT_EQ(devices.CaptureBuffer->GetCurrentPosition(&cursor, nullptr), DS_OK);
            EXPECT_LT(cursor, length);
            EXPECT_EQ(cursor % 2, 0u);
            cursors.push_back(cursor);
        }
        // The cursor moves; in the long ring it only grows, about at the sample rate.
        // In the 7 ms ring it may come back to where it was, so any move counts.
        EXPECT_TRUE(moved());
        if (c.seconds > 1) {
            EXPECT_TRUE(std::is_sorted(cursors.begin(), cursors.end()));
            EXPECT_GT(cursors.back(), static_cast<DWORD>(0.2 * Rate * 2));
        }
        DWORD status = 0;
        ASSERT_EQ(devices.CaptureBuffer->GetStatus(&status), DS_OK);
        EXPECT_NE(status & DSCBSTATUS_CAPTURING, 0u);
        ASSERT_EQ(devices.CaptureBuffer->Stop(), DS_OK);
    }
}

// The rings the live scope makes at one sample per pixel: 1.3 frames' worth, that
// is 13 ms at 100 and 26 ms at 50 frames per second, read every 10 and 20 ms as
// the scope's timer does. Over 5 s the samples read match the time that passed at
// the rate, at the lowest and the highest rate the scope offers.
TEST_F(RealAudio, CaptureSmallestRingsGiveEverySample) {
    const struct {
        std::int32_t rate;
        int framesPerSecond;
        DWORD ringBytes;
    } cases[] = {{22050, 100, 287 * 2}, {22050, 50, 573 * 2}, {190000, 100, 2470 * 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.framesPerSecond) + " fps");
        HRESULT result = 1;
        OpenCaptureBuffer(devices, c.rate, result, 1.3 / c.framesPerSecond);
        ASSERT_EQ(result, DS_OK);
        ASSERT_EQ(devices.CaptureBufferDesc.dwBufferBytes, c.ringBytes);
        ASSERT_EQ(devices.CaptureBuffer->Start(DSCBSTART_LOOPING), DS_OK);
        readPos = 0;
        // Counted from the first tick that finds sound (a stream takes a while to
        // start) to the last one.
        std::vector<std::int16_t> samples;
        const auto interval = std::chrono::milliseconds(1000 / c.framesPerSecond);
        auto tick = Clock::now();
        while (samples.empty() && Clock::now() - tick < std::chrono::seconds(3)) {
            tick += interval;
            std::this_thread::sleep_until(tick);
            ReadNew(samples);
        }
        ASSERT_FALSE(samples.empty()) << "the capture did not start";
        const std::size_t before = samples.size();
        const auto first = Clock::now();
        auto last = first;
        while (last - first < std::chrono::seconds(5)) {
            tick += interval;
            std::this_thread::sleep_until(tick);
            QCoreApplication::processEvents();
            ReadNew(samples);  // fails on lost sound
            last = Clock::now();
        }
        const double expected = std::chrono::duration<double>(last - first).count() * c.rate;
        // A lost piece fails ReadNew; what the count can lack beside it is the sound
        // the server still holds when the last tick comes, up to a few of its 10 ms
        // deliveries (0.5 % of the 5 s, and 20 ms more). On a machine busy enough to
        // hold more, that sound comes with the next deliveries: the ticks read on
        // for it, up to 100 ms.
        const double least = 0.995 * expected - 0.02 * c.rate;
        const auto readOn = Clock::now() + std::chrono::milliseconds(100);
        while (static_cast<double>(samples.size() - before) < least && Clock::now() < readOn) {
            tick += interval;
            std::this_thread::sleep_until(tick);
            QCoreApplication::processEvents();
            ReadNew(samples);
        }
        const auto read = static_cast<double>(samples.size() - before);
        EXPECT_GE(read, least) << read << " of " << expected << " samples read";
        EXPECT_LE(read, 1.01 * expected) << read << " of " << expected << " samples read";
        ASSERT_EQ(devices.CaptureBuffer->Stop(), DS_OK);
    }
}

// The output's capabilities as the driver report shows them: the rate range the
// server's devices take (the one Qt gives for the default output too), and 0 for
// what the audio server does not tell.
TEST_F(RealAudio, PlaybackOutputCapsAreTheServersRateRangeAndZeroElsewhere) {
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    ASSERT_FALSE(output.isNull());
    EXPECT_EQ(devices.OutputCaps.dwMinSecondarySampleRate,
              static_cast<DWORD>(output.minimumSampleRate()));
    EXPECT_EQ(devices.OutputCaps.dwMaxSecondarySampleRate,
              static_cast<DWORD>(output.maximumSampleRate()));
    EXPECT_GT(devices.OutputCaps.dwMaxSecondarySampleRate, 0u);
    EXPECT_EQ(devices.OutputCaps.dwMaxHwMixingAllBuffers, 0u);
    EXPECT_EQ(devices.OutputCaps.dwTotalHwMemBytes, 0u);
}

// Without an audio server there is no device: the one message, nothing opened.
TEST(NoServer, NoDeviceGivesTheMessage) {
    auto sound = CreateSoundSystem();
    AudioDevices devices;
    ScriptedDialogs dialogs;
    bool startFailed = false;
    OpenOutputDevice(devices, *sound, nullptr, devices.LastResult);
    OpenCaptureDevice(devices, *sound, dialogs, startFailed, devices.LastResult);
    EXPECT_TRUE(startFailed);
    EXPECT_EQ(dialogs.Messages, std::vector<std::string>{"cannot find a microphone"});
    EXPECT_FALSE(devices.CaptureDevice);
}

}  // namespace
