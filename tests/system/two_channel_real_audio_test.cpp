// Two-channel capture through a backend on an audio server (OSCILLOSCOPE_AUDIO:
// pulse or qt), under with_private_pulse.sh: its one-channel source "Oscilloscope
// Test Audio Input" and its two-channel source "Oscilloscope Test Stereo Input",
// into whose sink the test plays (through $OSC_PULSE_CTL stereo) a file of 44100
// frames in a loop: a counter on the left, its negation on the right.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/create_sound_system.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int LoopFrames = 44100;
constexpr int CounterOffset = 22050;  // frame k of the loop: k - 22050 on the left

// The loop file: 16-bit stereo at 44100 Hz, the canonical 44-byte header.
void WriteCounterFile(const std::filesystem::path& path) {
    std::vector<std::int16_t> frames;
    for (int k = 0; k < LoopFrames; ++k) {
        frames.push_back(static_cast<std::int16_t>(k - CounterOffset));
        frames.push_back(static_cast<std::int16_t>(CounterOffset - k));
    }
    const auto dataBytes = static_cast<std::uint32_t>(frames.size() * 2);
    std::ofstream file(path, std::ios::binary);
    const auto put32 = [&file](std::uint32_t v) {
        const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        file.write(bytes, 4);
    };
    const auto put16 = [&file](std::uint16_t v) {
        const char bytes[2] = {char(v), char(v >> 8)};
        file.write(bytes, 2);
    };
    file.write("RIFF", 4);
    put32(36 + dataBytes);
    file.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(2);
    put32(44100);
    put32(44100 * 4);
    put16(4);
    put16(16);
    file.write("data", 4);
    put32(dataBytes);
    file.write(reinterpret_cast<const char*>(frames.data()), dataBytes);
}

struct Found {
    const char* description;
    GUID guid{};
    bool found = false;
};

class TwoChannelRealAudio : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const char* control = std::getenv("OSC_PULSE_CTL");
        ASSERT_NE(control, nullptr) << "run under with_private_pulse.sh";
        const std::filesystem::path file =
            std::filesystem::path(control).parent_path() / "counter_stereo.wav";
        WriteCounterFile(file);
        const std::string command = std::string(control) + " stereo '" + file.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        // pacat's first second is queued before the tests read.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    void SetUp() override {
        ASSERT_STRNE(std::getenv("OSCILLOSCOPE_AUDIO"), "virtual");
        sound = CreateSoundSystem();
        mono = Open("Oscilloscope Test Audio Input");
        stereo = Open("Oscilloscope Test Stereo Input");
    }
    SoundRef<IDirectSoundCapture8> Open(const char* description) {
        Found wanted{description};
        sound->DirectSoundCaptureEnumerateA(
            [](GUID* guid, const char* text, const char*, void* context) {
                auto* w = static_cast<Found*>(context);
                if (guid != nullptr && std::string(text) == w->description) {
                    w->guid = *guid;
                    w->found = true;
                }
                return 1;
            },
            &wanted);
        SoundRef<IDirectSoundCapture8> device;
        EXPECT_TRUE(wanted.found) << description;
        if (wanted.found) {
            EXPECT_EQ(sound->DirectSoundCaptureCreate8(&wanted.guid, device, nullptr), DS_OK);
        }
        return device;
    }
    static DWORD Channels(IDirectSoundCapture8& device) {
        DSCCAPS caps;
        caps.dwSize = DSCCapsSize;
        EXPECT_EQ(device.GetCaps(&caps), DS_OK);
        return caps.dwChannels;
    }
    static HRESULT MakeRing(IDirectSoundCapture8& device, SoundRef<IDirectSoundCaptureBuffer>& ring,
                            DWORD rate, WORD channels, DWORD frames, DWORD flags = 0) {
        const auto align = static_cast<WORD>(2 * channels);
        WAVEFORMATEX format{WAVE_FORMAT_PCM, channels, rate, rate * align, align, 16, 0};
        const DSCBUFFERDESC desc{DSCBufferDescSize, flags, frames * align, 0, &format, 0, nullptr};
        return device.CreateCaptureBuffer(&desc, ring, nullptr);
    }
    // Reads the samples captured since the last call, as the scope does; false on
    // lost sound.
    struct Reader {
        IDirectSoundCaptureBuffer& ring;
        DWORD length;
        DWORD readPos = 0;
        bool Read(std::vector<std::int16_t>& into) {
            DWORD cursor = 0;
            if (ring.GetCurrentPosition(&cursor, nullptr) != DS_OK) {
                return false;
            }
            const DWORD bytes = (cursor + length - readPos) % length;
            if (bytes > 0) {
                void* audio[2] = {nullptr, nullptr};
                DWORD sizes[2] = {0, 0};
                if (ring.Lock(readPos, bytes, &audio[0], &sizes[0], &audio[1], &sizes[1], 0) !=
                    DS_OK) {
                    return false;
                }
                for (int i = 0; i < 2; ++i) {
                    const std::size_t at = into.size();
                    into.resize(at + sizes[i] / 2);
                    if (sizes[i] > 0) std::memcpy(into.data() + at, audio[i], sizes[i]);
                }
                ring.Unlock(audio[0], sizes[0], audio[1], sizes[1]);
            }
            readPos = cursor;
            return true;
        }
    };

    std::unique_ptr<SoundSystem> sound;
    SoundRef<IDirectSoundCapture8> mono;
    SoundRef<IDirectSoundCapture8> stereo;
};

// Each input reports its own channel count, although the server would upmix the
// one-channel source to two without a word; a two-channel ring on it is refused.
TEST_F(TwoChannelRealAudio, ChannelCountIsTheSourcesOwn) {
    ASSERT_TRUE(mono && stereo);
    EXPECT_EQ(Channels(*mono), 1u);
    EXPECT_EQ(Channels(*stereo), 2u);
    SoundRef<IDirectSoundCaptureBuffer> ring;
    EXPECT_EQ(MakeRing(*mono, ring, 44100, 2, 4410), DSERR_BADFORMAT);
    EXPECT_FALSE(ring);
    EXPECT_EQ(MakeRing(*stereo, ring, 44100, 2, 4410), DS_OK);
}

// A one-channel ring with DSCBCAPS_FIRSTCHANNEL holds the left channel exactly
// (the counter, frame after frame); without the flag it holds the server's mix,
// here of a signal and its negation: nothing.
TEST_F(TwoChannelRealAudio, FirstChannelRingHoldsTheLeftChannelNotTheMix) {
    ASSERT_TRUE(stereo);
    for (const DWORD flags : {DSCBCAPS_FIRSTCHANNEL, DWORD{0}}) {
        SCOPED_TRACE(flags);
        SoundRef<IDirectSoundCaptureBuffer> ring;
        ASSERT_EQ(MakeRing(*stereo, ring, 44100, 1, 4410, flags), DS_OK);
        ASSERT_EQ(ring->Start(DSCBSTART_LOOPING), DS_OK);
        Reader reader{*ring, 4410 * 2};
        std::vector<std::int16_t> samples;
        const auto start = Clock::now();
        while (samples.size() < 30000 && Clock::now() - start < std::chrono::seconds(5)) {
            QCoreApplication::processEvents();
            QThread::msleep(20);
            ASSERT_TRUE(reader.Read(samples));
        }
        ASSERT_GE(samples.size(), 30000u) << "the capture did not start";
        int biggest = 0;
        std::size_t steps = 0;
        for (std::size_t i = 1; i < samples.size(); ++i) {
            biggest = std::max(biggest, std::abs(int{samples[i]}));
            steps += samples[i] == samples[i - 1] + 1 ||
                     (samples[i] == -CounterOffset && samples[i - 1] == CounterOffset - 1);
        }
        if (flags != 0) {
            EXPECT_EQ(steps, samples.size() - 1) << "not the counter, frame after frame";
        } else {
            EXPECT_LE(biggest, 2);
        }
        ASSERT_EQ(ring->Stop(), DS_OK);
    }
}

// The rings the live scope makes at one sample per pixel, 1.3 frames' worth, read
// every 10 or 20 ms, now with two channels: over 5 s no frame is lost (no lapped
// read, the frame count matches the time) or repeated, and each frame's right
// sample is its left one negated, so the channels never slip against each other.
// At the source's own rate the frames pass unchanged: the left counts up by one
// from frame to frame.
TEST_F(TwoChannelRealAudio, SmallestTwoChannelRingsGiveEveryFrameInStep) {
    ASSERT_TRUE(stereo);
    const struct {
        DWORD rate;
        int framesPerSecond;
    } cases[] = {{22050, 100}, {44100, 50}, {44100, 100}, {190000, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.framesPerSecond) + " fps");
        const auto frames = static_cast<DWORD>(c.rate * 1.3 / c.framesPerSecond);
        SoundRef<IDirectSoundCaptureBuffer> ring;
        ASSERT_EQ(MakeRing(*stereo, ring, c.rate, 2, frames), DS_OK);
        ASSERT_EQ(ring->Start(DSCBSTART_LOOPING), DS_OK);
        Reader reader{*ring, frames * 4};
        std::vector<std::int16_t> samples;
        const auto interval = std::chrono::milliseconds(1000 / c.framesPerSecond);
        auto tick = Clock::now();
        while (samples.empty() && Clock::now() - tick < std::chrono::seconds(3)) {
            tick += interval;
            std::this_thread::sleep_until(tick);
            QCoreApplication::processEvents();
            ASSERT_TRUE(reader.Read(samples));
        }
        ASSERT_FALSE(samples.empty()) << "the capture did not start";
        const std::size_t before = samples.size();
        const auto first = Clock::now();
        auto last = first;
        while (last - first < std::chrono::seconds(5)) {
            tick += interval;
            std::this_thread::sleep_until(tick);
            QCoreApplication::processEvents();
            ASSERT_TRUE(reader.Read(samples)) << "sound lost";
            last = Clock::now();
        }
        ASSERT_EQ(samples.size() % 2, 0u);
        const double expected = std::chrono::duration<double>(last - first).count() * c.rate;
        const auto read = static_cast<double>(samples.size() - before) / 2;
        EXPECT_GE(read, 0.995 * expected - 0.02 * c.rate) << read << " of " << expected;
        EXPECT_LE(read, 1.01 * expected) << read << " of " << expected;

        // A resampler treats both channels alike: a negation stays one, to rounding.
        const int slack = c.rate == 44100 ? 0 : 2;
        int misaligned = 0;
        int brokenCount = 0;
        for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
            misaligned += std::abs(samples[i] + samples[i + 1]) > slack;
            if (c.rate == 44100 && i >= 2) {
                const int step = samples[i] - samples[i - 2];
                brokenCount += step != 1 && step != 1 - LoopFrames;
            }
        }
        EXPECT_EQ(misaligned, 0) << "frames whose right sample is not the left negated";
        EXPECT_EQ(brokenCount, 0) << "frames lost or repeated within the counter";
        ASSERT_EQ(ring->Stop(), DS_OK);
    }
}

// The stereo source is replaced by a one-channel one of the same name (a device
// change): the running two-channel capture fails as on a lost device, keeping
// what it took; the input then reports one channel and refuses a two-channel
// ring, until it has two again.
TEST_F(TwoChannelRealAudio, SourceThatLosesItsSecondChannelEndsTheTwoChannelCapture) {
    ASSERT_TRUE(stereo);
    const std::string control = std::getenv("OSC_PULSE_CTL");
    SoundRef<IDirectSoundCaptureBuffer> ring;
    ASSERT_EQ(MakeRing(*stereo, ring, 44100, 2, 44100), DS_OK);
    ASSERT_EQ(ring->Start(DSCBSTART_LOOPING), DS_OK);
    Reader reader{*ring, 44100 * 4};
    std::vector<std::int16_t> samples;
    const auto start = Clock::now();
    while (samples.size() < 8820 && Clock::now() - start < std::chrono::seconds(5)) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
        ASSERT_TRUE(reader.Read(samples));
    }
    ASSERT_GE(samples.size(), 8820u) << "the capture did not start";

    ASSERT_EQ(std::system((control + " stereo-source 1").c_str()), 0);
    HRESULT failure = DS_OK;
    const auto changed = Clock::now();
    while (failure == DS_OK && Clock::now() - changed < std::chrono::seconds(5)) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
        DWORD status = 0;
        failure = ring->GetStatus(&status);
    }
    EXPECT_EQ(failure, DSERR_NODRIVER);
    ASSERT_EQ(ring->Stop(), DS_OK);
    DWORD cursor = 0;
    EXPECT_EQ(ring->GetCurrentPosition(&cursor, nullptr), DS_OK);

    // The server lists the new source at once; the backends hear of it shortly.
    DWORD channels = 2;
    const auto listed = Clock::now();
    while (channels != 1 && Clock::now() - listed < std::chrono::seconds(5)) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
        channels = Channels(*stereo);
    }
    EXPECT_EQ(channels, 1u);
    SoundRef<IDirectSoundCaptureBuffer> refused;
    EXPECT_EQ(MakeRing(*stereo, refused, 44100, 2, 4410), DSERR_BADFORMAT);

    ASSERT_EQ(std::system((control + " stereo-source 2").c_str()), 0);
    const auto back = Clock::now();
    while (channels != 2 && Clock::now() - back < std::chrono::seconds(5)) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
        channels = Channels(*stereo);
    }
    EXPECT_EQ(channels, 2u);
}

}  // namespace
