// Built-in virtual sound devices for tests and demos. Capture devices deliver a
// generated signal (sine, square, silence or a WAV file in a loop); output devices
// keep what they played. Time is either the real steady clock or a clock the test
// steps, so that with the stepped clock every cursor is exact and repeatable.
// A device takes a frame at every whole multiple of 1/rate seconds, so a capture
// ring started at time S holds, at time T (both in seconds),
//   frames = floor(T x rate) - floor(S x rate)
// frames: 441 per 20 ms at 22050 Hz, and over any span the count never drifts.
// Its capture cursor is frames x blockAlign, modulo the ring length when looping,
// or capped at the ring length for one pass (capture then ends). Frame k after
// Start is sample k of the signal. The ring follows the rules of capture_ring.h,
// as the real backend's does: a reader that reads up to each cursor it is given is
// not overtaken (the cursor then holds back what does not fit), and lost sound is
// reported. With bursts (SetCaptureBursts) frames reach the ring in blocks, as an
// audio server hands them over. Secondary buffers and waveOut blocks play on the
// same grid.
//
// Environment for demos (read by FromEnvironment, hence by CreateSoundSystem):
//   OSCILLOSCOPE_VIRTUAL_CAPTURE  capture descriptions separated by ';'
//                                 (default "Virtual Audio Input")
//   OSCILLOSCOPE_VIRTUAL_OUTPUT   output descriptions separated by ';'
//                                 (default "Virtual Audio Output")
//   OSCILLOSCOPE_VIRTUAL_SIGNAL   "sine:<Hz>:<amplitude>", "square:<Hz>:<amplitude>",
//                                 "silence" or "wav:<path of a 16-bit PCM mono file>"
//                                 (the canonical 44-byte layout, any rate, played
//                                 in a loop); amplitude as a fraction of full
//                                 scale, 0..1; sine and square may end in
//                                 ":<phase in degrees, -360..360>"
//                                 (default "sine:440:0.5")
//   OSCILLOSCOPE_VIRTUAL_SIGNAL2  the second channel's signal, same syntax
//                                 (default: a sine of the first channel's
//                                 frequency at half its amplitude, 90 degrees
//                                 ahead of it, so that XY draws an ellipse;
//                                 silence beside silence or a file)
//   OSCILLOSCOPE_VIRTUAL_CHANNELS the capture devices' channels, 1 or 2 (default 2)
// A value that cannot be read gives a message on stderr and the default.
//
// Channels: the capture devices are two-channel inputs unless SetCaptureChannels(1)
// (GetCaps says dwChannels 1 or 2). A one-channel ring gets the first channel's
// signal, with DSCBCAPS_FIRSTCHANNEL or without (the virtual input mixes nothing),
// exactly as before two channels existed; a two-channel ring (nChannels 2,
// nBlockAlign 4) gets interleaved frames, first channel left, second right. A
// one-channel input refuses a two-channel ring with DSERR_BADFORMAT.
//
// The virtual system and its objects are used from one thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/api/sound_layer.h"
#include "audio/virtual/virtual_signal.h"

// Operations whose result a test can force.
enum class VirtualOp {
    SoundCreate,  // DirectSoundCreate8
    SetCooperativeLevel,
    CreatePrimaryBuffer,  // CreateSoundBuffer with DSBCAPS_PRIMARYBUFFER
    CreateSecondaryBuffer,
    OutputGetCaps,
    SetFormat,
    BufferLock,
    BufferUnlock,
    Play,
    BufferStop,
    BufferGetStatus,
    BufferGetCurrentPosition,
    CaptureCreate,  // DirectSoundCaptureCreate8
    CaptureGetCaps,
    CreateCaptureBuffer,
    CaptureGetFormat,
    CaptureBufferGetCaps,
    CaptureStart,
    CaptureStop,
    CaptureGetCurrentPosition,
    CaptureLock,
    CaptureUnlock,
    WaveOutOpen,
    WaveOutPrepareHeader,
    WaveOutWrite,
};

// What an output played: a secondary buffer (from Play) or a waveOut block.
struct PlayedSound {
    enum class Source { SecondaryBuffer, WaveOut };
    Source source = Source::SecondaryBuffer;
    WAVEFORMATEX format{};
    std::vector<std::uint8_t> data;  // the buffer's or block's bytes when it started
    DWORD bytesPlayed = 0;           // how far it got (updated as time passes, frozen by Stop)
    std::string device;              // the description of the output it played on
};

struct VirtualState;

// The stable name the enumeration gives a virtual device: "virtual:" and its
// description, with "#2", "#3", ... for the second, third, ... of one description.
std::string VirtualDeviceName(const std::vector<std::string>& descriptions, std::size_t index);

class VirtualSoundSystem final : public SoundSystem {
  public:
    enum class TimeMode { Real, Stepped };

    // Default devices and signal as in the environment defaults above; stepped
    // time starts at 0 and moves only by Advance...
    explicit VirtualSoundSystem(TimeMode mode = TimeMode::Stepped);
    ~VirtualSoundSystem() override;

    // Real time, configured from the environment.
    static std::unique_ptr<VirtualSoundSystem> FromEnvironment();

    // Devices in enumeration order (after the primary driver entry). GUIDs are
    // derived from the position in the list.
    void SetCaptureDevices(std::vector<std::string> descriptions);
    void SetOutputDevices(std::vector<std::string> descriptions);
    // The first channel's signal.
    void SetSignal(VirtualSignal signal);
    // The second channel's signal (otherwise DefaultSecondChannel of the first's).
    void SetSecondSignal(VirtualSignal signal);
    // The capture devices have `channels` channels, 1 or 2 (others are taken as
    // the nearest), from now on: GetCaps says so at once, and a two-channel ring
    // is refused while there is one. Going from two to one is a device change
    // while capturing: every running two-channel capture fails at this moment
    // with DSERR_NODRIVER (keeping the frames taken until then, capture_ring.h),
    // as the servers' rings do when their source goes; one-channel captures go on.
    void SetCaptureChannels(int channels);
    // What GetCaps of the output device reports (dwSize is set by the call).
    DSCAPS& OutputCaps();
    // Capture and output rates outside [min, max] are refused with DSERR_BADFORMAT.
    void SetRateRange(DWORD minimum, DWORD maximum);
    // Capture rings started from now on receive their frames as an audio server
    // hands them over: in blocks of `burstMicroseconds` on the frame grid, each
    // arriving up to `jitterMicroseconds` after its last frame was taken (a fixed
    // pseudo-random delay per block, never overtaking the block before, so a late
    // block arrives together with the next). 0 for the burst: every frame as soon
    // as it is taken (the default).
    void SetCaptureBursts(std::uint32_t burstMicroseconds, std::uint32_t jitterMicroseconds);

    // Stepped time only.
    void AdvanceMilliseconds(std::uint32_t milliseconds);
    void AdvanceNanoseconds(std::uint64_t nanoseconds);
    // Moves time by the shortest step that adds exactly `frames` frames to every
    // buffer running at `rate`.
    void AdvanceFrames(std::uint32_t frames, std::uint32_t rate);

    // The capture devices, the output devices, or both (the audio server) go away
    // or come back. While away they are not listed and cannot be opened, and
    // buffers on them cannot be created, started or played. Going away makes every
    // running capture fail at this moment (capture_ring.h) and ends whatever plays
    // as if it had played to the end.
    void SetCaptureDevicesPresent(bool present);
    void SetOutputDevicesPresent(bool present);
    void SetServerPresent(bool present);
    // The audio server stops answering, or answers again. It is still there, so
    // the devices stay listed and open, and buffers can be made; but every running
    // capture fails at this moment with DSERR_NORESPONSE (keeping the frames taken
    // until then), whatever plays ends as when the outputs go away, and until it
    // answers again capture Start and secondary buffer Play return DSERR_NORESPONSE
    // and waveOutWrite MMSYSERR_ERROR.
    void SetServerAnswering(bool answering);

    // The next `times` calls of the operation (-1: all) return `code` and do nothing.
    void FailOperation(VirtualOp op, HRESULT code = DSERR_GENERIC, int times = -1);
    void ClearFailures();
    // How often each operation was called (also failing calls).
    int CallCount(VirtualOp op) const;

    // Everything played so far, oldest first.
    const std::vector<PlayedSound>& Played();
    // Names of freed objects in order ("SoundDevice", "PrimaryBuffer",
    // "SecondaryBuffer", "CaptureDevice", "CaptureBuffer").
    const std::vector<std::string>& FreedObjects() const;
    // Objects alive now.
    int LiveObjects() const;

    HRESULT DirectSoundCreate8(const GUID* guid, SoundRef<IDirectSound8>& soundDevice,
                               void* outer) override;
    HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, void* context) override;
    HRESULT DirectSoundCaptureCreate8(const GUID* guid,
                                      SoundRef<IDirectSoundCapture8>& captureDevice,
                                      void* outer) override;
    HRESULT DirectSoundCaptureEnumerateA(LPDSENUMCALLBACKA callback, void* context) override;
    MMRESULT waveOutOpen(HWAVEOUT* output, DWORD deviceId, const WAVEFORMATEX* format,
                         std::uintptr_t callback, std::uintptr_t instance, DWORD flags) override;
    MMRESULT waveOutPrepareHeader(HWAVEOUT output, WAVEHDR* header, DWORD headerBytes) override;
    MMRESULT waveOutUnprepareHeader(HWAVEOUT output, WAVEHDR* header, DWORD headerBytes) override;
    MMRESULT waveOutWrite(HWAVEOUT output, WAVEHDR* header, DWORD headerBytes) override;
    MMRESULT waveOutReset(HWAVEOUT output) override;
    MMRESULT waveOutClose(HWAVEOUT output) override;

  private:
    std::shared_ptr<VirtualState> state_;
};
