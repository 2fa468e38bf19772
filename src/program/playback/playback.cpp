/*
 * Plays recorded samples in two ways: the play button fills a DirectSound buffer from the
 * recording, and the middle player sends the span between two marks to a waveOut device. The
 * button moves Mode between playing and idle, and PlaySamples starts its buffer only in the
 * playing mode, so Mode has to be set first. The waveOut path keeps its device, header and copy of
 * the samples in Program, because the device goes on reading them after the call returns.
 * CloseMiddleOutput takes them down before each new start.
 */
#include "program/playback/playback.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "program/scope/acquisition.h"
#include "program/shell/panel.h"
#include "program/shell/program.h"
#include "samples/middle_span.h"

namespace {

// Round(rate x seconds) frames, but no more than the recording and the source hold.
std::uint64_t FramesToPlay(const Program& program, std::size_t sourceBytes) {
    const WAVEFORMATEX& format = program.Audio.PlaybackFormat;
    if (format.nBlockAlign == 0) return 0;
    // At 44100 frames a second, 0.5 s asks for 22050 frames; with 40000 bytes held in 2-byte
    // frames the result is 20000.
    const double wanted = std::nearbyint(format.nSamplesPerSec * program.RecordedSeconds);
    const std::uint64_t held =
        std::min<std::uint64_t>(program.RecordedBytes, sourceBytes) / format.nBlockAlign;
    // The negated test also turns NaN into 0. The comparison after it is made in double, so a
    // value too large for the integer type is never converted.
    if (!(wanted > 0)) return 0;
    return wanted >= static_cast<double>(held) ? held : static_cast<std::uint64_t>(wanted);
}

// Writes the frames into the locked region: the first sample of each source frame,
// on both sides of a stereo output. Output frames beyond the region are not
// written; the rest of the region is silence.
void FillRegion(std::span<std::uint8_t> region, std::span<const std::uint8_t> source,
                std::uint64_t frames, const WAVEFORMATEX& format) {
    const std::size_t outputFrameBytes = format.nChannels == 2 ? 4 : 2;
    const std::size_t fits = region.size() / outputFrameBytes;
    // With any other channel count no frame is written and the whole region becomes silence.
    const std::size_t count =
        format.nChannels == 1 || format.nChannels == 2 ? std::min<std::uint64_t>(frames, fits) : 0;
    const std::size_t blockAlign = format.nBlockAlign;
    if (count > 0 && format.nChannels == 1 && blockAlign == 2) {
        std::memcpy(region.data(), source.data(), count * 2);
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t holder = 0;
            std::memcpy(&holder, source.data() + i * blockAlign,
                        std::min<std::size_t>(blockAlign, 4));
            // The low half of the little-endian holder is the frame's first sample: the bytes 34
            // 12 78 56 give 0x1234, and the second channel's 0x5678 is dropped.
            const auto sample = static_cast<std::uint16_t>(holder);
            std::uint8_t* out = region.data() + i * outputFrameBytes;
            std::memcpy(out, &sample, 2);
            if (outputFrameBytes == 4) std::memcpy(out + 2, &sample, 2);
        }
    }
    // A stereo region of 10 bytes fits 2 frames, so 8 bytes are written and the last 2 are zeroed.
    const std::size_t written = count * outputFrameBytes;
    std::memset(region.data() + written, 0, region.size() - written);
}

}  // namespace

HRESULT PlaySamples(Program& program, std::span<const std::uint8_t> samples) {
    AudioDevices& audio = program.Audio;
    audio.BufferList[0].buffer = audio.PlayBuffer;
    HRESULT result = DS_OK;
    if (audio.PlayBuffer) result = audio.PlayBuffer->Stop();
    const std::uint64_t frames = FramesToPlay(program, samples.size());

    // The old buffer is let go before the device is checked, so without a device no play buffer
    // remains.
    audio.PlayBuffer.reset();
    if (!audio.SoundDevice) return DSERR_INVALIDCALL;
    result =
        audio.SoundDevice->CreateSoundBuffer(&audio.PlaybackBufferDesc, audio.PlayBuffer, nullptr);
    if (result != DS_OK) return result;

    void* region1 = nullptr;
    void* region2 = nullptr;
    DWORD bytes1 = 0;
    DWORD bytes2 = 0;
    result =
        audio.PlayBuffer->Lock(0, 0, &region1, &bytes1, &region2, &bytes2, DSBLOCK_ENTIREBUFFER);
    if (result != DS_OK) return result;
    // The lock starts at offset 0 and spans the entire buffer, so the samples all go into the
    // first region; a second one, if given, is only silenced.
    if (region1 != nullptr) {
        FillRegion({static_cast<std::uint8_t*>(region1), bytes1}, samples, frames,
                   audio.PlaybackFormat);
    }
    if (region2 != nullptr) std::memset(region2, 0, bytes2);
    result = audio.PlayBuffer->Unlock(region1, bytes1, region2, bytes2);
    if (result != DS_OK) return result;

    // In any other mode the buffer is left filled but stopped. Without the looping flag it plays
    // once and then ends.
    if (program.Mode == OperatingMode::Playing) result = audio.PlayBuffer->Play(0, 0, 0);
    return result;
}

void PlaySoundBtnClick(Program& program) {
    FormControls& form = program.Form;
    if (!program.RecordedData) return;
    StopScope(program);
    form.ScrollBar1.SetVisible(false);
    switch (program.Mode) {
        case OperatingMode::ShowingRecording:
        case OperatingMode::IdleWithRecording:
        case OperatingMode::ScopeStopped:
            // Set before PlaySamples, which reads Mode to decide whether to start the buffer.
            program.Mode = OperatingMode::Playing;
            UpdateControlPanel(program);
            PlaySamples(program, program.RecordedData.Bytes());
            break;
        case OperatingMode::Playing: {
            AudioDevices& audio = program.Audio;
            // Stays 0 when there is no buffer, which then counts as one that has ended.
            DWORD status = 0;
            if (audio.PlayBuffer) audio.LastResult = audio.PlayBuffer->GetStatus(&status);
            // A buffer that has ended is left to the next tick, which ends Mode 3.
            if ((status & DSBSTATUS_PLAYING) == 0) break;
            audio.PlayBuffer->Stop();
            program.Mode = OperatingMode::IdleWithRecording;
            form.PlaySoundBtn.SetCaption("Play:" + std::to_string(program.RecordedBytes));
            UpdateControlPanel(program);
            break;
        }
        default:
            break;
    }
}

void CloseMiddleOutput(Program& program) {
    SoundSystem& sound = program.Services.Sound;
    if (program.MiddleOutput != 0) {
        // Stopping first hands the header back, so it may be unprepared and dropped.
        sound.waveOutReset(program.MiddleOutput);
        // The flag is set only by a successful prepare, so a header whose prepare failed is not
        // unprepared.
        if ((program.MiddleHeader.dwFlags & WHDR_PREPARED) != 0) {
            sound.waveOutUnprepareHeader(program.MiddleOutput, &program.MiddleHeader,
                                         sizeof(WAVEHDR));
        }
        sound.waveOutClose(program.MiddleOutput);
        program.MiddleOutput = 0;
    }
    // The header points into the block, so both are dropped only after the device has been closed.
    program.MiddleHeader = WAVEHDR{};
    program.MiddleBlock.Reset();
}

MMRESULT PlayThroughWaveOut(Program& program, std::span<const std::uint8_t> bytes) {
    SoundSystem& sound = program.Services.Sound;
    CloseMiddleOutput(program);
    // Playback runs on after this function returns, so the device gets a copy that stays alive
    // until the next CloseMiddleOutput. That call has just dropped the previous block, so the
    // bytes passed in must not lie in it.
    program.MiddleBlock = SampleBlock::CopyOf(bytes);
    if (!program.MiddleBlock) return MMSYSERR_ERROR;

    program.MiddleOutput = 0;
    program.MiddleFormat = program.Audio.PlaybackFormat;
    MMRESULT result =
        sound.waveOutOpen(&program.MiddleOutput, WaveOutDeviceId(program.Audio, sound),
                          &program.MiddleFormat,
                          reinterpret_cast<std::uintptr_t>(&program.Form), 0, CALLBACK_WINDOW);
    if (result != MMSYSERR_NOERROR) {
        program.MiddleOutput = 0;
        program.MiddleBlock.Reset();
        return result;
    }
    program.MiddleHeader = WAVEHDR{};
    program.MiddleHeader.lpData = reinterpret_cast<char*>(program.MiddleBlock.Data());
    program.MiddleHeader.dwBufferLength = static_cast<DWORD>(program.MiddleBlock.ByteSize());
    // waveOutWrite accepts only a prepared header, so a failed prepare skips the write and its
    // error is returned.
    result =
        sound.waveOutPrepareHeader(program.MiddleOutput, &program.MiddleHeader, sizeof(WAVEHDR));
    if (result == MMSYSERR_NOERROR) {
        result = sound.waveOutWrite(program.MiddleOutput, &program.MiddleHeader, sizeof(WAVEHDR));
    }
    return result;
}

bool PlayMiddle(Program& program, std::int64_t markBegin, std::int64_t markEnd) {
    // The marks may reach no further than the shorter of the recording's size and its copy's size.
    const std::int64_t limit =
        std::min<std::int64_t>(program.RecordedBytes, program.RecordingCopyBytes);
    const auto span = PlayMiddleSpan(program.RecordingCopy, markBegin, markEnd, limit);
    // False both when the marks give no span to play and when the device refuses it.
    return span && PlayThroughWaveOut(program, *span) == MMSYSERR_NOERROR;
}

void PlayMiddle1Click(Program& program) {
    PlayMiddle(program, program.MarkBegin, program.MarkEnd);
}
