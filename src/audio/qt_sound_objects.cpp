/*
 * Implements the playback and capture objects behind the DirectSound interfaces. A device object
 * checks the caller's description against its audio device's rates, then creates a buffer with its
 * own memory or ring and a worker in the shared audio thread. Playback gives the worker a pointer
 * straight into the buffer's memory and reads progress back through shared atomics; capture runs
 * the other way, with the worker filling a ring that the buffer's calls lock and query. Workers
 * are built, used and destroyed inside Run, which must finish the function before it returns,
 * because locals are captured by reference.
 */
#include "audio/qt_sound_objects.h"

#include <algorithm>

namespace {

// The floor of 1 keeps CheckPcmFormat from accepting a rate of 0 on a device that reports a
// minimum of 0.
DWORD MinimumRate(const QAudioDevice& device) {
    return static_cast<DWORD>(std::max(device.minimumSampleRate(), 1));
}
// A negative report becomes 1; cast directly, -1 would turn into 4294967295 and lift the upper
// limit altogether.
DWORD MaximumRate(const QAudioDevice& device) {
    return static_cast<DWORD>(std::max(device.maximumSampleRate(), 1));
}
// What the device's data says, 0 where it says nothing.
DWORD ReportedRate(int rate) {
    return static_cast<DWORD>(std::max(rate, 0));
}

class QtPrimaryBuffer final : public PrimaryBufferBase {
  public:
    explicit QtPrimaryBuffer(QAudioDevice device) : device_(std::move(device)) {}
    HRESULT SetFormat(const WAVEFORMATEX* format) override {
        const HRESULT check = CheckPcmFormat(format, MinimumRate(device_), MaximumRate(device_));
        if (check == DS_OK) {
            format_ = *format;
        }
        return check;
    }

  private:
    QAudioDevice device_;
    WAVEFORMATEX format_{};
};

// Static memory played once from the start by a play worker in the audio thread.
class QtSecondaryBuffer final : public IDirectSoundBuffer {
  public:
    QtSecondaryBuffer(std::shared_ptr<QtAudioThread> thread, const QAudioDevice& device,
                      const WAVEFORMATEX& format, DWORD bytes)
        : thread_(std::move(thread)), memory_(bytes), progress_(std::make_shared<PlayProgress>()) {
        thread_->Run(
            [&] { worker_ = std::make_unique<PlayWorker>(device, ToQtFormat(format), progress_); });
    }
    ~QtSecondaryBuffer() override {
        // The worker may still be reading memory_, so it is destroyed here, in its own thread,
        // before the members are released.
        thread_->Run([this] { worker_.reset(); });
    }
    bool Allocated() const { return static_cast<bool>(memory_); }

    HRESULT SetFormat(const WAVEFORMATEX*) override { return DSERR_UNSUPPORTED; }
    HRESULT Lock(DWORD offset, DWORD bytes, void** audio1, DWORD* bytes1, void** audio2,
                 DWORD* bytes2, DWORD flags) override {
        // Gives pointers into the live memory, not a copy. In a buffer of 1000 bytes, a lock of
        // 300 at offset 900 gives 100 bytes at 900 and 200 at the start.
        return LockRegions(memory_.data(), Length(), offset, bytes,
                           (flags & DSBLOCK_ENTIREBUFFER) != 0, audio1, bytes1, audio2, bytes2);
    }
    HRESULT Unlock(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2) override {
        // Only checks the regions: what the caller wrote is already in place.
        return CheckUnlockRegions(memory_.data(), Length(), audio1, bytes1, audio2, bytes2);
    }
    HRESULT Play(DWORD, DWORD, DWORD) override {
        // A Play during playback succeeds without queueing the memory a second time. The arguments
        // are not used: a start is one pass over the whole buffer.
        if (progress_->playing.load()) {
            return DS_OK;
        }
        bool started = false;
        thread_->Run([&] {
            // The empty last argument means that no copy is handed over: the worker reads memory_
            // itself, which has to stay in place until it has played or been stopped.
            started =
                worker_->Queue(reinterpret_cast<const char*>(memory_.data()), memory_.size(), {});
        });
        return started ? DS_OK : DSERR_GENERIC;
    }
    HRESULT Stop() override {
        thread_->Run([this] { worker_->Stop(); });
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
        // Capped at the buffer length: 5000 played bytes in a 4096-byte buffer are reported as
        // 4096. Both cursors get this same value, and either pointer may be null.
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

    // Shared so that the thread is still there for the destructor, even after the device and the
    // sound system are gone.
    std::shared_ptr<QtAudioThread> thread_;
    ZeroedBytes memory_;
    std::shared_ptr<PlayProgress> progress_;
    std::unique_ptr<PlayWorker> worker_;  // lives in the audio thread
};

class QtSoundDevice final : public IDirectSound8 {
  public:
    QtSoundDevice(std::shared_ptr<QtAudioThread> thread, QAudioDevice device)
        : thread_(std::move(thread)), device_(std::move(device)) {}
    HRESULT SetCooperativeLevel(HWND, DWORD) override { return DS_OK; }
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, SoundRef<IDirectSoundBuffer>& buffer,
                              void* outer) override {
        buffer.reset();
        if (desc == nullptr || desc->dwSize != DSBufferDescSize || outer != nullptr) {
            return DSERR_INVALIDPARAM;
        }
        // A primary buffer has no memory of its own here, so a size or a format in its description
        // is an error; the format comes later through SetFormat.
        if ((desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0) {
            if (desc->dwBufferBytes != 0 || desc->lpwfxFormat != nullptr) {
                return DSERR_INVALIDPARAM;
            }
            buffer = SoundRef<IDirectSoundBuffer>(new QtPrimaryBuffer(device_));
            return DS_OK;
        }
        // Runs before the size check because it also rejects a null lpwfxFormat, which the lines
        // after it dereference.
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
            new QtSecondaryBuffer(thread_, device_, *desc->lpwfxFormat, desc->dwBufferBytes);
        // The handle adopts the object's one reference before the memory check, so the early
        // return releases the new buffer and leaves the caller's reference empty.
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
        // The rate range is the one Qt has for the device. The audio server reports
        // no hardware mixing buffers, memory or 3D voices: those fields stay 0.
        caps->dwMinSecondarySampleRate = ReportedRate(device_.minimumSampleRate());
        caps->dwMaxSecondarySampleRate = ReportedRate(device_.maximumSampleRate());
        caps->dwPrimaryBuffers = 1;
        return DS_OK;
    }

  private:
    std::shared_ptr<QtAudioThread> thread_;
    QAudioDevice device_;
};

// A capture ring filled by a capture worker in the audio thread.
class QtCaptureBuffer final : public IDirectSoundCaptureBuffer {
  public:
    // Copies the format and the flags, so desc need not outlive the call. ring_ is declared before
    // worker_ and is therefore ready when the worker gets its share of it.
    QtCaptureBuffer(std::shared_ptr<QtAudioThread> thread, QAudioDevice device,
                    const DSCBUFFERDESC& desc)
        : thread_(std::move(thread)),
          device_(std::move(device)),
          format_(*desc.lpwfxFormat),
          flags_(desc.dwFlags),
          ring_(std::make_shared<CaptureRing>(desc.dwBufferBytes, desc.lpwfxFormat->nBlockAlign,
                                              BacklogBytes(*desc.lpwfxFormat))) {
        thread_->Run([this] { worker_ = std::make_unique<CaptureWorker>(ring_); });
    }
    ~QtCaptureBuffer() override {
        ring_->Stop();
        thread_->Run([this] { worker_.reset(); });
    }
    bool Allocated() const { return ring_->Allocated(); }

    HRESULT GetFormat(WAVEFORMATEX* format, DWORD bytesAllocated, DWORD* bytesWritten) override {
        if (format == nullptr) {
            return DSERR_INVALIDPARAM;
        }
        // Only whole fields are copied. With 15 bytes allowed, the first five fields fill 14 and
        // wBitsPerSample would end at 16, so 14 bytes are copied and reported.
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
        // A Start during a capture begins anew. The ring has to be started before the worker,
        // which can write into it as soon as it runs.
        Stop();
        ring_->Start((flags & DSCBSTART_LOOPING) != 0);
        bool started = false;
        const QAudioFormat qtFormat = ToQtFormat(format_);
        thread_->Run([&] { started = worker_->Start(device_, qtFormat); });
        if (!started) {
            // Undone so that the ring is not left started with no worker feeding it.
            ring_->Stop();
            return DSERR_GENERIC;
        }
        return DS_OK;
    }
    HRESULT Stop() override {
        // Start calls this before any capture has run, so both the ring and the worker get a stop
        // while idle.
        ring_->Stop();
        thread_->Run([this] { worker_->Stop(); });
        return DS_OK;
    }
    HRESULT GetStatus(DWORD* status) override {
        if (status == nullptr) {
            return DSERR_INVALIDPARAM;
        }
        // A failed ring shows up as the call's result, and *status is left as it was.
        if (ring_->Failed()) {
            return DSERR_NODRIVER;
        }
        // Read once so that both bits rest on the same answer; looping is reported only together
        // with capturing.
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
    std::shared_ptr<QtAudioThread> thread_;
    QAudioDevice device_;
    WAVEFORMATEX format_;
    DWORD flags_;
    std::shared_ptr<CaptureRing> ring_;
    std::unique_ptr<CaptureWorker> worker_;  // lives in the audio thread
};

class QtCaptureDevice final : public IDirectSoundCapture8 {
  public:
    QtCaptureDevice(std::shared_ptr<QtAudioThread> thread, QAudioDevice device)
        : thread_(std::move(thread)), device_(std::move(device)) {}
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
        // A rate inside the range does not settle whether the device takes this rate and channel
        // count together, so Qt is asked. The format check has to come first, as this line
        // dereferences the pointer.
        if (!device_.isFormatSupported(ToQtFormat(*desc->lpwfxFormat))) {
            return DSERR_BADFORMAT;
        }
        if (const HRESULT size = CheckBufferSize(*desc->lpwfxFormat, desc->dwBufferBytes);
            size != DS_OK) {
            return size;
        }
        auto* created = new QtCaptureBuffer(thread_, device_, *desc);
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
        // No flags or standard formats are claimed, so a caller learns whether a format works by
        // trying CreateCaptureBuffer.
        caps->dwFlags = 0;
        caps->dwFormats = 0;
        caps->dwChannels = static_cast<DWORD>(std::max(device_.maximumChannelCount(), 0));
        return DS_OK;
    }

  private:
    std::shared_ptr<QtAudioThread> thread_;
    QAudioDevice device_;
};

}  // namespace

// The thread pointer is moved into the device, which passes copies of it on to its secondary
// buffers.
IDirectSound8* NewQtSoundDevice(std::shared_ptr<QtAudioThread> thread, const QAudioDevice& device) {
    return new QtSoundDevice(std::move(thread), device);
}

IDirectSoundCapture8* NewQtCaptureDevice(std::shared_ptr<QtAudioThread> thread,
                                         const QAudioDevice& device) {
    return new QtCaptureDevice(std::move(thread), device);
}
