// What a sound backend on an audio server gives the sound layer: its device lists,
// capture streams that write into a capture ring and play streams fed with blocks
// of memory. The device and buffer objects and the top-level operations are built
// once on top of it (CreateStreamSoundSystem, stream_sound_system.h); the Qt Multimedia and the PulseAudio
// backends supply only the streams.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/api/capture_ring.h"
#include "audio/api/sound_layer.h"

// A device as the audio server lists it.
struct StreamDevice {
    std::string id;           // the server's name for it
    std::string description;  // what the user reads
    DWORD minimumRate = 0;    // 0 where the server says nothing
    DWORD maximumRate = 0;
    // The device's own channel count (the server's channel map of the source),
    // not what a stream would accept: a server upmixes a one-channel input silently.
    DWORD maximumChannels = 0;
    friend bool operator==(const StreamDevice&, const StreamDevice&) = default;
};

// Progress of a play stream, read by the user-interface thread.
struct PlayProgress {
    std::atomic<bool> playing{false};
    std::atomic<std::uint64_t> playedBytes{0};  // of the blocks queued since the last start
};

// A running stream that has moved no sound for this long has lost its device, even
// when the server does not say so (a server may take a device away without ending
// the streams on it).
constexpr int StreamStallMilliseconds = 2000;

// The longest the caller's thread waits for the server or the audio thread at a
// time: a server that does not answer (stuck on a device, or stopped) must never
// hold up the window for longer.
constexpr int StreamAnswerMilliseconds = 250;

// Writes what a device captures into a capture ring. It fails the ring when the
// device or its server goes away during a capture, and stops by itself once a
// one-pass ring is full.
class CaptureStream {
  public:
    virtual ~CaptureStream() = default;
    // Starts capturing from `device` into the ring (which the caller has started):
    // DS_OK, DSERR_GENERIC if the device refuses, or DSERR_NORESPONSE if the server
    // did not answer within StreamAnswerMilliseconds. A two-channel format gets
    // interleaved left,right frames. `firstChannel` (a one-channel format on a
    // device of two or more channels only): the ring gets the device's first
    // (left) channel as it is, not the server's mix of its channels.
    virtual HRESULT Start(const StreamDevice& device, const WAVEFORMATEX& format,
                          bool firstChannel) = 0;
    virtual void Stop() = 0;
};

// Plays blocks of memory one after the other on one output. A stream whose
// device or server goes away ends as if it had played everything.
class PlayStream {
  public:
    virtual ~PlayStream() = default;
    // Queues a block: `data` must stay valid until it has played or Stop; `owned`
    // may hold the bytes instead (then `data` is ignored). Starts playing if it is
    // not; false if the device refuses.
    virtual bool Queue(const char* data, std::size_t bytes, std::vector<char> owned) = 0;
    // Stops and drops everything queued.
    virtual void Stop() = 0;
};

class StreamBackend {
  public:
    virtual ~StreamBackend() = default;
    // Waits, a little at most, until the server has said which devices it has. The
    // lists below are those of the moment; they change as devices come and go.
    virtual void WaitForDevices() = 0;
    virtual std::vector<StreamDevice> Inputs() = 0;
    virtual std::vector<StreamDevice> Outputs() = 0;
    virtual std::optional<StreamDevice> DefaultInput() = 0;
    virtual std::optional<StreamDevice> DefaultOutput() = 0;
    // Whether `device` can capture in the format (already a valid PCM format).
    virtual bool SupportsCapture(const StreamDevice& device, const WAVEFORMATEX& format) = 0;
    virtual std::unique_ptr<CaptureStream> NewCapture(std::shared_ptr<CaptureRing> ring) = 0;
    virtual std::unique_ptr<PlayStream> NewPlay(const StreamDevice& device,
                                                const WAVEFORMATEX& format,
                                                std::shared_ptr<PlayProgress> progress) = 0;
};
