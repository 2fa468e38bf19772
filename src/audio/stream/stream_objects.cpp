/*
 * Implements the DirectSound device and buffer objects on top of a stream backend. The devices
 * check a description, then build a buffer that asks the backend for its own stream. An output
 * buffer hands its memory to a play stream and reads the state back from a shared progress record,
 * while a capture buffer shares a ring with its capture stream and answers position and lock calls
 * from that ring. Play and capture run apart from the caller, so the shared record and ring are
 * the link between the two sides, and the order in which they are started, stopped and destroyed
 * matters.
 */
#include "audio/stream/stream_objects.h"

#include <algorithm>

#include "audio/api/buffer_checks.h"
#include "audio/api/object_reports.h"
#include "audio/api/primary_buffer_base.h"

namespace {

// A device that lists a rate of 0 counts as 1 here, so the range passed to the format checks does
// not reach down to zero.
DWORD MinimumRate(const StreamDevice& device) {
    return std::max<DWORD>(device.minimumRate, 1);
}
DWORD MaximumRate(const StreamDevice& device) {
    return std::max<DWORD>(device.maximumRate, 1);
}

// Holds a format and no stream: a format set here is checked against the device's rates and
// stored, but is not passed on to the secondary buffers, which play in the format of their own
// description.
class StreamPrimaryBuffer final : public PrimaryBufferBase {
  public:
    explicit StreamPrimaryBuffer(StreamDevice device) : device_(std::move(device)) {}
    HRESULT SetFormat(const WAVEFORMATEX* format) override {
        const HRESULT check = CheckPcmFormat(format, MinimumRate(device_), MaximumRate(device_));
        if (check == DS_OK) {
            // Copied after the check has passed, so a refused or null format leaves the earlier
            // one in place.
            format_ = *format;
        }
        return check;
    }

  private:
    StreamDevice device_;
    WAVEFORMATEX format_{};
};

// Static memory played once from the start by a play worker in the audio thread.
class StreamSecondaryBuffer final : public IDirectSoundBuffer {
  public:
    // The play stream is made once, here, for one format and one device. It receives progress_, so
    // progress_ has to be declared, and thereby initialised, before stream_.
    StreamSecondaryBuffer(StreamBackend& backend, const StreamDevice& device,
                          const WAVEFORMATEX& format, DWORD bytes)
        : memory_(bytes),
          progress_(std::make_shared<PlayProgress>()),
          stream_(backend.NewPlay(device, format, progress_)) {}
    bool Allocated() const { return static_cast<bool>(memory_); }

    // The stream was created for the format given at construction, so a later change is refused.
    HRESULT SetFormat(const WAVEFORMATEX*) override { return DSERR_UNSUPPORTED; }
    HRESULT Lock(DWORD offset, DWORD bytes, void** audio1, DWORD* bytes1, void** audio2,
                 DWORD* bytes2, DWORD flags) override {
        return LockRegions(memory_.data(), Length(), offset, bytes,
                           (flags & DSBLOCK_ENTIREBUFFER) != 0, audio1, bytes1, audio2, bytes2);
    }
    HRESULT Unlock(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2) override {
        return CheckUnlockRegions(memory_.data(), Length(), audio1, bytes1, audio2, bytes2);
    }
    // Queues the whole memory as one block from its first byte. The arguments are ignored, the
    // looping flag included. A call while the sound still plays succeeds without queueing a second
    // copy.
    HRESULT Play(DWORD, DWORD, DWORD) override {
        if (progress_->playing.load()) {
            return DS_OK;
        }
        // Passes a pointer into memory_ and leaves the vector for an owned copy empty, so memory_
        // must stay where it is for as long as the stream may read it. waveOutWrite does the
        // reverse, with a null pointer and a filled vector.
        const bool started =
            stream_->Queue(reinterpret_cast<const char*>(memory_.data()), memory_.size(), {});
        return started ? DS_OK : DSERR_GENERIC;
    }
    HRESULT Stop() override {
        stream_->Stop();
        return DS_OK;
    }
    HRESULT GetStatus(DWORD* status) override {
        return ReportPlayStatus(progress_->playing.load(), status);
    }
    HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override {
        // Limiting the 64-bit count to the buffer's length first means the cast to DWORD cannot
        // cut off high bits, and the cursor does not pass the end of the memory.
        const auto played =
            static_cast<DWORD>(std::min<std::uint64_t>(progress_->playedBytes.load(), Length()));
        return ReportPlayCursors(played, playCursor, writeCursor);
    }

  private:
    DWORD Length() const { return static_cast<DWORD>(memory_.size()); }

    // Members are destroyed in reverse order: the stream goes first, while the memory and the
    // progress record it was given still exist. Keep stream_ last.
    ZeroedBytes memory_;
    std::shared_ptr<PlayProgress> progress_;
    std::unique_ptr<PlayStream> stream_;
};

class StreamSoundDevice final : public IDirectSound8 {
  public:
    StreamSoundDevice(std::shared_ptr<StreamBackend> backend, StreamDevice device)
        : backend_(std::move(backend)), device_(std::move(device)) {}
    HRESULT SetCooperativeLevel(HWND, DWORD) override { return DS_OK; }
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, SoundRef<IDirectSoundBuffer>& buffer,
                              void* outer) override {
        // Emptied before any check, so the caller holds no old buffer after a failure.
        buffer.reset();
        // Has to come first, because the lines below read through desc.
        if (const HRESULT record = CheckSoundBufferDesc(desc, outer); record != DS_OK) {
            return record;
        }
        // A primary buffer has its own rules and returns here; the format checks below apply to
        // secondary buffers, whose lpwfxFormat is read afterwards.
        if ((desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0) {
            if (const HRESULT primary = CheckPrimaryBufferDesc(*desc); primary != DS_OK) {
                return primary;
            }
            buffer = SoundRef<IDirectSoundBuffer>(new StreamPrimaryBuffer(device_));
            return DS_OK;
        }
        if (const HRESULT format =
                CheckSecondaryBufferFormat(*desc, MinimumRate(device_), MaximumRate(device_));
            format != DS_OK) {
            return format;
        }
        return HandOverBuffer(
            new StreamSecondaryBuffer(*backend_, device_, *desc->lpwfxFormat, desc->dwBufferBytes),
            buffer);
    }
    HRESULT GetCaps(DSCAPS* caps) override {
        // The rate range is the one the server gives for the device. It reports
        // no hardware mixing buffers, memory or 3D voices: those fields stay 0.
        DSCAPS values{};
        values.dwMinSecondarySampleRate = device_.minimumRate;
        values.dwMaxSecondarySampleRate = device_.maximumRate;
        values.dwPrimaryBuffers = 1;
        return ReportOutputCaps(caps, values);
    }

  private:
    std::shared_ptr<StreamBackend> backend_;
    StreamDevice device_;
};

// A capture ring filled by a capture worker in the audio thread.
class StreamCaptureBuffer final : public IDirectSoundCaptureBuffer {
  public:
    StreamCaptureBuffer(StreamBackend& backend, StreamDevice device, const DSCBUFFERDESC& desc)
        : device_(std::move(device)),
          format_(*desc.lpwfxFormat),
          flags_(desc.dwFlags),
          ring_(std::make_shared<CaptureRing>(desc.dwBufferBytes, desc.lpwfxFormat->nBlockAlign,
                                              BacklogBytes(*desc.lpwfxFormat))) {
        // The ring is shared, so a capture stream that keeps its reference can still reach it
        // after this object has let go of its own.
        stream_ = backend.NewCapture(ring_);
    }
    // The ring is stopped before the stream is destroyed, and ring_ itself is released after both,
    // when the members go.
    ~StreamCaptureBuffer() override {
        ring_->Stop();
        stream_.reset();
    }
    bool Allocated() const { return ring_->Allocated(); }

    HRESULT GetFormat(WAVEFORMATEX* format, DWORD bytesAllocated, DWORD* bytesWritten) override {
        return ReportWaveFormat(format_, format, bytesAllocated, bytesWritten);
    }
    HRESULT GetCaps(DSCBCAPS* caps) override {
        return ReportCaptureBufferCaps(caps, flags_, ring_->Length());
    }
    // Ends an earlier run first, so a second Start begins afresh. The ring starts before the
    // stream, so that it is ready for the first frames; if the stream fails to start, the ring is
    // stopped again, since GetStatus reports from the ring.
    HRESULT Start(DWORD flags) override {
        Stop();
        ring_->Start((flags & DSCBSTART_LOOPING) != 0);
        // Taking the first channel makes sense where there is a second one to leave out. With the
        // flag set, a one-channel format on a two-channel device gives true, while the same format
        // on a one-channel device gives false and is captured as usual.
        const bool firstChannel = (flags_ & DSCBCAPS_FIRSTCHANNEL) != 0 &&
                                  format_.nChannels == 1 && device_.maximumChannels >= 2;
        const HRESULT started = stream_->Start(device_, format_, firstChannel);
        if (started != DS_OK) {
            ring_->Stop();
        }
        return started;
    }
    HRESULT Stop() override {
        ring_->Stop();
        stream_->Stop();
        return DS_OK;
    }
    HRESULT GetStatus(DWORD* status) override { return ReportCaptureStatus(*ring_, status); }
    HRESULT GetCurrentPosition(DWORD* capturePosition, DWORD* readPosition) override {
        return ring_->Position(capturePosition, readPosition);
    }
    HRESULT Lock(DWORD offset, DWORD bytes, void** audio1, DWORD* bytes1, void** audio2,
                 DWORD* bytes2, DWORD flags) override {
        return ring_->Lock(offset, bytes, (flags & DSCBLOCK_ENTIREBUFFER) != 0, audio1, bytes1,
                           audio2, bytes2);
    }
    HRESULT Unlock(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2) override {
        return ring_->Unlock(audio1, bytes1, audio2, bytes2);
    }

  private:
    StreamDevice device_;
    WAVEFORMATEX format_;
    DWORD flags_;
    std::shared_ptr<CaptureRing> ring_;
    std::unique_ptr<CaptureStream> stream_;
};

// Keeps the device it was created for, but looks it up again in the backend's list for the format
// checks and the capabilities, so both follow a change of channels made since.
class StreamCaptureDevice final : public IDirectSoundCapture8 {
  public:
    StreamCaptureDevice(std::shared_ptr<StreamBackend> backend, StreamDevice device)
        : backend_(std::move(backend)), device_(std::move(device)) {}
    HRESULT CreateCaptureBuffer(const DSCBUFFERDESC* desc,
                                SoundRef<IDirectSoundCaptureBuffer>& buffer, void* outer) override {
        buffer.reset();
        if (const HRESULT record = CheckCaptureBufferDesc(desc, outer); record != DS_OK) {
            return record;
        }
        // A two-channel ring on a one-channel input is refused: the server would
        // fill it with two copies of the one channel.
        const StreamDevice device = Current();
        const auto deviceTakes = [this, &device](const WAVEFORMATEX& format) {
            // The cheap channel test comes first; the backend is asked about the format when the
            // channels fit.
            return format.nChannels <= device.maximumChannels &&
                   backend_->SupportsCapture(device, format);
        };
        if (const HRESULT format = CheckCaptureBufferFormat(*desc, MinimumRate(device),
                                                            MaximumRate(device), deviceTakes);
            format != DS_OK) {
            return format;
        }
        return HandOverBuffer(new StreamCaptureBuffer(*backend_, device, *desc), buffer);
    }
    HRESULT GetCaps(DSCCAPS* caps) override {
        return ReportCaptureCaps(caps, Current().maximumChannels);
    }

  private:
    // The device as the server lists it now: a device replaced under the same
    // name (a change of its channels) is reported as it is now.
    StreamDevice Current() const {
        for (StreamDevice& listed : backend_->Inputs()) {
            // Matched by id, since the other properties are the ones that may have changed.
            if (listed.id == device_.id) {
                return std::move(listed);
            }
        }
        // An input that is no longer listed is described as it was when this object was created.
        return device_;
    }

    std::shared_ptr<StreamBackend> backend_;
    StreamDevice device_;
};

}  // namespace

IDirectSound8* NewStreamSoundDevice(std::shared_ptr<StreamBackend> backend, StreamDevice device) {
    return new StreamSoundDevice(std::move(backend), std::move(device));
}

IDirectSoundCapture8* NewStreamCaptureDevice(std::shared_ptr<StreamBackend> backend,
                                             StreamDevice device) {
    return new StreamCaptureDevice(std::move(backend), std::move(device));
}
