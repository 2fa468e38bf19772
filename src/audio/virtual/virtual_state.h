// Inside the virtual sound system: the state its objects share.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "audio/api/buffer_checks.h"
#include "audio/virtual/virtual_sound_system.h"

struct VirtualState {
    VirtualSoundSystem::TimeMode mode = VirtualSoundSystem::TimeMode::Stepped;
    std::uint64_t steppedNanoseconds = 0;
    std::chrono::steady_clock::time_point realStart = std::chrono::steady_clock::now();

    std::vector<std::string> captureDevices{"Virtual Audio Input"};
    std::vector<std::string> outputDevices{"Virtual Audio Output"};
    VirtualSignal signal;
    // The capture devices' channels (1 or 2); the second one's signal, when chosen
    // (SetSecondSignal), otherwise DefaultSecondChannel(signal).
    int captureChannels = 2;
    VirtualSignal signal2;
    bool signal2Chosen = false;
    DSCAPS outputCaps{};
    DWORD minimumRate = 100;
    DWORD maximumRate = 200000;
    bool captureAway = false;  // SetCaptureDevicesPresent(false)
    bool outputAway = false;
    bool serverSilent = false;  // SetServerAnswering(false)
    // Each time the running captures were made to fail, oldest first: a capture
    // fails at the first of them after its start.
    struct CaptureLoss {
        std::uint64_t nanoseconds = 0;
        HRESULT reason = DSERR_NODRIVER;
        bool secondChannelOnly = false;  // only two-channel captures fail (the input lost it)
    };
    std::vector<CaptureLoss> captureLosses;
    std::uint64_t captureBurstNanoseconds = 0;  // 0: no bursts
    std::uint64_t captureJitterNanoseconds = 0;

    struct Failure {
        HRESULT code = DSERR_GENERIC;
        int times = -1;
    };
    std::map<VirtualOp, Failure> failures;
    std::map<VirtualOp, int> calls;

    // Something that plays: an entry of `played` that grows with time until it ends
    // or is stopped.
    struct ActivePlay {
        std::size_t index = 0;
        std::uint64_t startNanoseconds = 0;
        DWORD rate = 0;
        DWORD blockAlign = 0;
        const void* owner = nullptr;
    };
    std::vector<PlayedSound> played;
    std::vector<ActivePlay> playing;
    std::map<const void*, std::size_t> latestPlay;  // owner -> its latest entry of `played`

    std::vector<std::string> freed;
    int live = 0;

    struct WaveOut {
        WAVEFORMATEX format{};
        std::string device;
    };
    std::map<HWAVEOUT, WaveOut> waveOuts;
    HWAVEOUT nextWaveOut = 1;

    VirtualState();

    std::uint64_t Now() const;
    // Counts the call; a forced failure's code, otherwise DS_OK.
    HRESULT Check(VirtualOp op);

    // Starts a play of `data` in `format` on the output `device` (its description)
    // on the time grid; returns its entry.
    std::size_t StartPlay(PlayedSound::Source source, const WAVEFORMATEX& format,
                          std::vector<std::uint8_t> data, const void* owner, std::string device);
    // Brings bytesPlayed of every active play up to now and drops finished ones.
    void UpdatePlays();
    // Ends the plays of `owner` where they are now.
    void StopPlays(const void* owner);
    bool IsPlaying(const void* owner);
    // Bytes played of the owner's latest play (0 if none).
    DWORD BytesPlayed(const void* owner);
    // Stops the owner's plays and forgets it (the owner is going away).
    void ForgetOwner(const void* owner);
    // Every running capture fails now with `reason`; with `secondChannelOnly`, only
    // the two-channel ones.
    void LoseCaptures(HRESULT reason, bool secondChannelOnly = false);
    // Whatever plays ends where it is now.
    void EndPlays();

    const std::vector<std::string>& ListedCaptureDevices() const;
    const std::vector<std::string>& ListedOutputDevices() const;

    // The first channel's sample `frame` at `rate`.
    std::int16_t SignalSample(std::uint64_t frame, DWORD rate) const;
    // The second channel's signal.
    VirtualSignal SecondSignal() const;
    // Frames firstFrame.. of a capture in `format` into `out` (count x nBlockAlign
    // bytes): a one-channel format gets the first channel (DSCBCAPS_FIRSTCHANNEL or
    // not: the virtual input mixes nothing), a two-channel one left,right.
    void FillFrames(std::uint8_t* out, std::uint64_t firstFrame, std::uint64_t count,
                    const WAVEFORMATEX& format) const;

    GUID DeviceGuid(int kind, std::size_t index) const;
};
