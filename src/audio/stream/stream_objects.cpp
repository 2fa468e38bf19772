#include "audio/stream/stream_objects.h"

#include <algorithm>

#include "audio/api/buffer_checks.h"
#include "audio/api/primary_buffer_base.h"

namespace {

DWORD MinimumRate(const StreamDevice& device) {
    return std::max<DWORD>(device.minimumRate, 1);
}
DWORD MaximumRate(const StreamDevice& device) {
    return std::max<DWORD>(device.maximumRate, 1);
}

class StreamPrimaryBuffer final : public PrimaryBufferBase {
  public:
    explicit StreamPrimaryBuffer(StreamDevice device) : device_(std::move(device)) {}
    HRESULT SetFormat(const WAVEFORMATEX* format) override {
        const HRESULT check = CheckPcmFormat(format, MinimumRate(device_), MaximumRate(device_));
        if (check == DS_OK) {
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
    StreamSecondaryBuffer(StreamBackend& backend, const StreamDevice& device,
                          const WAVEFORMATEX& format, DWORD bytes)
        : memory_(bytes),
          progress_(std::make_shared<PlayProgress>()),
          stream_(backend.NewPlay(device, format, progress_)) {}
    bool Allocated() const { return static_cast<bool>(memory_); }

    HRESULT SetFormat(const WAVEFORMATEX*) override { return DSERR_UNSUPPORTED; }
    HRESULT Lock(DWORD offset, DWORD bytes, void** audio1, DWORD* bytes1, void** audio2,
                 DWORD* bytes2, DWORD flags) override {
        return LockRegions(memory_.data(), Length(), offset, bytes,
                           (flags & DSBLOCK_ENTIREBUFFER) != 0, audio1, bytes1, audio2, bytes2);
    }
    HRESULT Unlock(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2) override {
        return CheckUnlockRegions(memory_.data(), Length(), audio1, bytes1, audio2, bytes2);
    }
    HRESULT Play(DWORD, DWORD, DWORD) override {
        if (progress_->playing.load()) {
            return DS_OK;
        }
        const bool started =
            stream_->Queue(reinterpret_cast<const char*>(memory_.data()), memory_.size(), {});
        return started ? DS_OK : DSERR_GENERIC;
    }
    HRESULT Stop() override {
        stream_->Stop();
        return DS_OK;
    }
    HRESULT GetStatus(DWORD* status) override {
        if (status == nullptr) {
            return DSERR_INVALIDPARAM;
        }
        *status = progress_->playing.load() ? DSBSTATUS_PLAYING : 0;
        return DS_OK;
    }
    HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override {
        const auto played =
            static_cast<DWORD>(std::min<std::uint64_t>(progress_->playedBytes.load(), Length()));
        if (playCursor != nullptr) {
            *playCursor = played;
        }
        if (writeCursor != nullptr) {
            *writeCursor = played;
        }
        return DS_OK;
    }

  private:
    DWORD Length() const { return static_cast<DWORD>(memory_.size()); }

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
        buffer.reset();
        if (desc == nullptr || desc->dwSize != DSBufferDescSize || outer != nullptr) {
            return DSERR_INVALIDPARAM;
        }
        if ((desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0) {
            if (desc->dwBufferBytes != 0 || desc->lpwfxFormat != nullptr) {
                return DSERR_INVALIDPARAM;
            }
            buffer = SoundRef<IDirectSoundBuffer>(new StreamPrimaryBuffer(device_));
            return DS_OK;
        }
        if (const HRESULT format =
                CheckPcmFormat(desc->lpwfxFormat, MinimumRate(device_), MaximumRate(device_));
            format != DS_OK) {
            return format;
        }
        if (const HRESULT size = CheckBufferSize(*desc->lpwfxFormat, desc->dwBufferBytes);
            size != DS_OK) {
            return size;
        }
        auto* created =
            new StreamSecondaryBuffer(*backend_, device_, *desc->lpwfxFormat, desc->dwBufferBytes);
        SoundRef<IDirectSoundBuffer> handle(created);
        if (!created->Allocated()) {
            return DSERR_OUTOFMEMORY;
        }
        buffer = std::move(handle);
        return DS_OK;
    }
    HRESULT GetCaps(DSCAPS* caps) override {
        if (caps == nullptr || caps->dwSize != DSCapsSize) {
            return DSERR_INVALIDPARAM;
        }
        *caps = DSCAPS{};
        caps->dwSize = DSCapsSize;
        // The rate range is the one the server gives for the device. It reports
        // no hardware mixing buffers, memory or 3D voices: those fields stay 0.
        caps->dwMinSecondarySampleRate = device_.minimumRate;
        caps->dwMaxSecondarySampleRate = device_.maximumRate;
        caps->dwPrimaryBuffers = 1;
        return DS_OK;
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
        stream_ = backend.NewCapture(ring_);
    }
    ~StreamCaptureBuffer() override {
        ring_->Stop();
        stream_.reset();
    }
    bool Allocated() const { return ring_->Allocated(); }

    HRESULT GetFormat(WAVEFORMATEX* format, DWORD bytesAllocated, DWORD* bytesWritten) override {
        if (format == nullptr) {
            return DSERR_INVALIDPARAM;
        }
        const DWORD count = CopyWaveFormat(format_, *format, bytesAllocated);
        if (bytesWritten != nullptr) {
            *bytesWritten = count;
        }
        return DS_OK;
    }
    HRESULT GetCaps(DSCBCAPS* caps) override {
        if (caps == nullptr || caps->dwSize != DSCBCapsSize) {
            return DSERR_INVALIDPARAM;
        }
        caps->dwFlags = flags_;
        caps->dwBufferBytes = ring_->Length();
        caps->dwReserved = 0;
        return DS_OK;
    }
    HRESULT Start(DWORD flags) override {
        Stop();
        ring_->Start((flags & DSCBSTART_LOOPING) != 0);
        const HRESULT started = stream_->Start(device_, format_);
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
    HRESULT GetStatus(DWORD* status) override {
        if (status == nullptr) {
            return DSERR_INVALIDPARAM;
        }
        if (ring_->Failed()) {
            return ring_->Failure();
        }
        const bool capturing = ring_->Capturing();
        *status = (capturing ? DSCBSTATUS_CAPTURING : 0) |
                  (capturing && ring_->Looping() ? DSCBSTATUS_LOOPING : 0);
        return DS_OK;
    }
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

class StreamCaptureDevice final : public IDirectSoundCapture8 {
  public:
    StreamCaptureDevice(std::shared_ptr<StreamBackend> backend, StreamDevice device)
        : backend_(std::move(backend)), device_(std::move(device)) {}
    HRESULT CreateCaptureBuffer(const DSCBUFFERDESC* desc,
                                SoundRef<IDirectSoundCaptureBuffer>& buffer, void* outer) override {
        buffer.reset();
        if (desc == nullptr || desc->dwSize != DSCBufferDescSize || outer != nullptr) {
            return DSERR_INVALIDPARAM;
        }
        if (const HRESULT format =
                CheckPcmFormat(desc->lpwfxFormat, MinimumRate(device_), MaximumRate(device_));
            format != DS_OK) {
            return format;
        }
        if (!backend_->SupportsCapture(device_, *desc->lpwfxFormat)) {
            return DSERR_BADFORMAT;
        }
        if (const HRESULT size = CheckBufferSize(*desc->lpwfxFormat, desc->dwBufferBytes);
            size != DS_OK) {
            return size;
        }
        auto* created = new StreamCaptureBuffer(*backend_, device_, *desc);
        SoundRef<IDirectSoundCaptureBuffer> handle(created);
        if (!created->Allocated()) {
            return DSERR_OUTOFMEMORY;
        }
        buffer = std::move(handle);
        return DS_OK;
    }
    HRESULT GetCaps(DSCCAPS* caps) override {
        if (caps == nullptr || caps->dwSize != DSCCapsSize) {
            return DSERR_INVALIDPARAM;
        }
        caps->dwFlags = 0;
        caps->dwFormats = 0;
        caps->dwChannels = device_.maximumChannels;
        return DS_OK;
    }

  private:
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
