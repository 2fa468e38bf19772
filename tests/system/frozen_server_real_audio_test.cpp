// The PulseAudio backend while the private server of with_private_pulse.sh (its
// control script in OSC_PULSE_CTL) is stopped with SIGSTOP: its socket stays open
// and nothing is answered, as with a server stuck on a device. A capture start
// says that the server does not answer, a play fails, closing ends; once the
// server goes on, capture and playback work again, and no stream that was given
// up is left on the server. Results and states are checked, not times: a call that
// waited for the server would hold the test until ctest's timeout.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "audio/create_sound_system.h"
#include "measure/signal_measures.h"
#include "program/sound/audio_devices.h"
#include "support/services.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int32_t Rate = 22050;
constexpr double ToneHertz = 1000.0;  // the server's tone (CMakeLists.txt)
constexpr const char* CaptureName = "Oscilloscope capture";
constexpr const char* PlaybackName = "Oscilloscope playback";
// Starts tried after the server goes on, as the program tries again after a loss.
constexpr int Retries = 40;

// Runs the server's control script; false when it fails.
bool Server(const std::string& command) {
    const char* control = std::getenv("OSC_PULSE_CTL");
    return control != nullptr && std::system((std::string(control) + " " + command).c_str()) == 0;
}

// How many of the server's `kind` (source-outputs: captures, sink-inputs:
// playbacks) are named `name`; -1 when the server cannot be asked.
int ServerStreams(const char* kind, const char* name) {
    FILE* pipe = popen((std::string("pactl list ") + kind).c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    const std::string wanted = std::string("media.name = \"") + name + "\"";
    int count = 0;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        count += std::strstr(line, wanted.c_str()) != nullptr ? 1 : 0;
    }
    return pclose(pipe) == 0 ? count : -1;
}

// Checks `done` every 50 ms until it holds or `seconds` have passed; whether it holds.
template <typename Done>
bool Eventually(double seconds, Done done) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

class FrozenServerRealAudio : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_STREQ(std::getenv("OSCILLOSCOPE_AUDIO"), "pulse");
        ASSERT_NE(std::getenv("OSC_PULSE_CTL"), nullptr) << "run under with_private_pulse.sh";
        sound = CreateSoundSystem();
        HRESULT result = 1;
        OpenOutputDevice(devices, *sound, nullptr, result);
        ASSERT_EQ(result, DS_OK);
        bool startFailed = false;
        OpenCaptureDevice(devices, *sound, dialogs, startFailed, result);
        ASSERT_FALSE(startFailed);
        ASSERT_EQ(result, DS_OK);
        OpenCaptureBuffer(devices, Rate, result, 0.5);
        ASSERT_EQ(result, DS_OK);
        SetUpPlaybackFormat(devices, Rate, 0.5, result);
        ASSERT_EQ(result, DS_OK);
    }
    void TearDown() override {
        Server("thaw");  // whatever a test left stopped goes on for the next one
        ReleaseSoundObjects(devices);
        sound.reset();
    }

    DWORD CaptureStatus() {
        DWORD status = 0;
        EXPECT_EQ(devices.CaptureBuffer->GetStatus(&status), DS_OK);
        return status;
    }
    // Starts the looping capture, again while the server has not answered yet.
    HRESULT StartOnceAnswered() {
        HRESULT started = DSERR_NORESPONSE;
        for (int i = 0; i < Retries && started == DSERR_NORESPONSE; ++i) {
            started = devices.CaptureBuffer->Start(DSCBSTART_LOOPING);
        }
        return started;
    }
    // The running capture delivers the server's tone: the newest quarter second
    // read from the ring has its frequency and most of its level.
    bool HearsTheTone() {
        std::vector<std::int16_t> samples;
        DWORD read = 0;
        return Eventually(8.0, [&] {
            DWORD cursor = 0;
            if (devices.CaptureBuffer->GetCurrentPosition(&cursor, nullptr) != DS_OK) {
                return false;
            }
            const DWORD ring = devices.CaptureBufferDesc.dwBufferBytes;
            const DWORD bytes = cursor >= read ? cursor - read : ring - read + cursor;
            void* audio[2] = {nullptr, nullptr};
            DWORD lengths[2] = {0, 0};
            if (bytes == 0 || devices.CaptureBuffer->Lock(read, bytes, &audio[0], &lengths[0],
                                                          &audio[1], &lengths[1], 0) != DS_OK) {
                return false;
            }
            for (int part = 0; part < 2; ++part) {
                const auto* from = static_cast<const std::int16_t*>(audio[part]);
                samples.insert(samples.end(), from, from + lengths[part] / 2);
            }
            devices.CaptureBuffer->Unlock(audio[0], lengths[0], audio[1], lengths[1]);
            read = cursor;
            if (samples.size() < Rate / 4) {
                return false;
            }
            const std::span<const std::int16_t> newest(samples.end() - Rate / 4, samples.end());
            const auto levels = MeasureLevels(newest);
            const auto hertz = MeasureFrequency(newest, *levels, Rate);
            return levels->PeakToPeak() > 32767 * 0.8 && hertz &&
                   std::abs(*hertz - ToneHertz) < ToneHertz * 0.02;
        });
    }
    // A new half-second play buffer of silence.
    SoundRef<IDirectSoundBuffer> NewPlayBuffer() {
        SoundRef<IDirectSoundBuffer> buffer;
        EXPECT_EQ(
            devices.SoundDevice->CreateSoundBuffer(&devices.PlaybackBufferDesc, buffer, nullptr),
            DS_OK);
        return buffer;
    }
    // Plays it, again while the server has not answered yet.
    static HRESULT PlayOnceAnswered(IDirectSoundBuffer& buffer) {
        HRESULT played = DSERR_GENERIC;
        for (int i = 0; i < Retries && played != DS_OK; ++i) {
            played = buffer.Play(0, 0, 0);
        }
        return played;
    }
    static DWORD PlayStatus(IDirectSoundBuffer& buffer) {
        DWORD status = 0;
        EXPECT_EQ(buffer.GetStatus(&status), DS_OK);
        return status;
    }

    std::unique_ptr<SoundSystem> sound;
    AudioDevices devices;
    ScriptedDialogs dialogs;
};

TEST_F(FrozenServerRealAudio, CaptureStartSaysTheServerDoesNotAnswerAndCapturesWhenItGoesOn) {
    ASSERT_TRUE(Server("freeze"));
    // Twice, as the program tries again: each try gives up its stream.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(devices.CaptureBuffer->Start(DSCBSTART_LOOPING), DSERR_NORESPONSE);
        EXPECT_EQ(CaptureStatus(), 0u) << "capturing without a server";
    }

    ASSERT_TRUE(Server("thaw"));
    ASSERT_EQ(StartOnceAnswered(), DS_OK);
    EXPECT_EQ(CaptureStatus(), DSCBSTATUS_CAPTURING | DSCBSTATUS_LOOPING);
    EXPECT_TRUE(HearsTheTone()) << "no tone after the server went on";
    // The streams given up were ended when the server answered for them.
    EXPECT_TRUE(Eventually(5.0, [] { return ServerStreams("source-outputs", CaptureName) == 1; }))
        << ServerStreams("source-outputs", CaptureName) << " captures on the server";
}

TEST_F(FrozenServerRealAudio, PlayFailsWhileTheServerDoesNotAnswerAndPlaysWhenItGoesOn) {
    SoundRef<IDirectSoundBuffer> buffer = NewPlayBuffer();
    ASSERT_TRUE(buffer);
    HWAVEOUT output = 0;
    ASSERT_EQ(
        sound->waveOutOpen(&output, WAVE_MAPPER, &devices.PlaybackFormat, 0, 0, CALLBACK_WINDOW),
        MMSYSERR_NOERROR);
    std::vector<char> block(Rate / 2 * 2, 0);
    WAVEHDR header;
    header.lpData = block.data();
    header.dwBufferLength = static_cast<DWORD>(block.size());
    ASSERT_EQ(sound->waveOutPrepareHeader(output, &header, sizeof header), MMSYSERR_NOERROR);

    ASSERT_TRUE(Server("freeze"));
    EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_GENERIC);
    EXPECT_EQ(PlayStatus(*buffer), 0u) << "playing without a server";
    EXPECT_EQ(sound->waveOutWrite(output, &header, sizeof header), MMSYSERR_ERROR);

    ASSERT_TRUE(Server("thaw"));
    ASSERT_EQ(PlayOnceAnswered(*buffer), DS_OK);
    EXPECT_TRUE(Eventually(8.0, [&] { return PlayStatus(*buffer) == 0; }))
        << "the playback did not end";
    DWORD cursor = 0;
    EXPECT_EQ(buffer->GetCurrentPosition(&cursor, nullptr), DS_OK);
    EXPECT_EQ(cursor, devices.PlaybackBufferDesc.dwBufferBytes);
    EXPECT_EQ(sound->waveOutWrite(output, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_EQ(sound->waveOutClose(output), MMSYSERR_NOERROR);
    // Every stream given up, and the ones that played, are gone from the server.
    EXPECT_TRUE(Eventually(5.0, [] { return ServerStreams("sink-inputs", PlaybackName) == 0; }))
        << ServerStreams("sink-inputs", PlaybackName) << " playbacks on the server";
}

TEST_F(FrozenServerRealAudio, ClosingWhileTheServerDoesNotAnswerEnds) {
    ASSERT_EQ(devices.CaptureBuffer->Start(DSCBSTART_LOOPING), DS_OK);
    ASSERT_TRUE(HearsTheTone());
    SoundRef<IDirectSoundBuffer> playing = NewPlayBuffer();
    ASSERT_TRUE(playing);
    ASSERT_EQ(playing->Play(0, 0, 0), DS_OK);

    ASSERT_TRUE(Server("freeze"));
    // Streams whose answers are still awaited, beside the running ones.
    EXPECT_EQ(devices.CaptureBuffer->Start(DSCBSTART_LOOPING), DSERR_NORESPONSE);
    SoundRef<IDirectSoundBuffer> refused = NewPlayBuffer();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Play(0, 0, 0), DSERR_GENERIC);
    playing.reset();
    refused.reset();
    ReleaseSoundObjects(devices);
    sound.reset();

    // The connection is gone: the server, going on, drops all of its streams.
    ASSERT_TRUE(Server("thaw"));
    EXPECT_TRUE(Eventually(5.0, [] {
        return ServerStreams("source-outputs", CaptureName) == 0 &&
               ServerStreams("sink-inputs", PlaybackName) == 0;
    }));
}

}  // namespace
