// The sound layer: capture and output devices, capture rings, static secondary
// buffers and the waveform output, with the records and result codes the program
// uses. Three backends implement it (PulseAudio, Qt Multimedia and a virtual device,
// the first two through stream_backend.h); the program reaches them only through a
// SoundSystem object, so each program instance and each test has its own.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using HRESULT = std::int32_t;    // 0 = success, negative = failure
using MMRESULT = std::uint32_t;  // 0 = success, nonzero = failure
using HWND = void*;  // the main window, as far as the sound layer cares: never dereferenced

// Result codes. Callers compare with 0; the distinct values help tests and reports.
constexpr HRESULT DS_OK = 0;
constexpr HRESULT DSERR_GENERIC = -0x7FFF0001;       // the backend failed
constexpr HRESULT DSERR_INVALIDPARAM = -0x7FFF0002;  // a record, size or range is wrong
constexpr HRESULT DSERR_BADFORMAT = -0x7FFF0003;     // the format is refused
constexpr HRESULT DSERR_NODRIVER = -0x7FFF0004;      // no such device, or no audio server
constexpr HRESULT DSERR_INVALIDCALL = -0x7FFF0005;   // not allowed in this state
constexpr HRESULT DSERR_OUTOFMEMORY = -0x7FFF0006;
constexpr HRESULT DSERR_UNSUPPORTED = -0x7FFF0007;  // e.g. SetFormat on a secondary buffer
// A looping capture lost sound its reader had not taken: the reader fell more than
// the ring and its backlog behind (capture_ring.h).
constexpr HRESULT DSERR_CAPTURELAPPED = -0x7FFF0008;
// The device or its audio server did not answer in time: it may still be there (a
// server stuck on a device, or stopped), unlike DSERR_NODRIVER, where it has gone.
constexpr HRESULT DSERR_NORESPONSE = -0x7FFF0009;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

// A 16-byte device identity.
struct GUID {
    std::array<std::uint8_t, 16> Bytes{};
    friend bool operator==(const GUID&, const GUID&) = default;
};

constexpr WORD WAVE_FORMAT_PCM = 1;

// A sound format. Only PCM, 1 or 2 channels, 16 bits is accepted by the backends.
// Fields in the platform's order; the record is 18 bytes of data (cbSize last).
struct WAVEFORMATEX {
    WORD wFormatTag = 0;
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    DWORD nAvgBytesPerSec = 0;
    WORD nBlockAlign = 0;
    WORD wBitsPerSample = 0;
    WORD cbSize = 0;
};
constexpr DWORD WaveFormatBytes = 18;  // the byte count GetFormat fills at most

// Cooperative level, buffer flags, start, lock and status flags.
constexpr DWORD DSSCL_PRIORITY = 2;
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 1;
constexpr DWORD DSBCAPS_STATIC = 2;
constexpr DWORD DSCBCAPS_WAVEMAPPED = 0x80000000u;
// A one-channel capture buffer filled with the input's first (left) channel alone,
// not with the server's mix of all its channels. On a one-channel input it changes
// nothing.
constexpr DWORD DSCBCAPS_FIRSTCHANNEL = 0x00000001u;
constexpr DWORD DSCBSTART_LOOPING = 1;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 2;
constexpr DWORD DSCBLOCK_ENTIREBUFFER = 1;
constexpr DWORD DSBSTATUS_PLAYING = 1;
constexpr DWORD DSCBSTATUS_CAPTURING = 1;
constexpr DWORD DSCBSTATUS_LOOPING = 2;

// Record sizes the callers put into dwSize; the backends check them.
constexpr DWORD DSBufferDescSize = 36;
constexpr DWORD DSCBufferDescSize = 28;
constexpr DWORD DSCapsSize = 96;
constexpr DWORD DSCCapsSize = 16;
constexpr DWORD DSCBCapsSize = 16;

// Description of a primary (DSBCAPS_PRIMARYBUFFER) or static secondary buffer
// (DSBCAPS_STATIC, dwBufferBytes bytes in *lpwfxFormat).
struct DSBUFFERDESC {
    DWORD dwSize = 0;
    DWORD dwFlags = 0;
    DWORD dwBufferBytes = 0;
    DWORD dwReserved = 0;
    WAVEFORMATEX* lpwfxFormat = nullptr;
    GUID guid3DAlgorithm{};
};

// Description of a capture ring of dwBufferBytes bytes in *lpwfxFormat.
struct DSCBUFFERDESC {
    DWORD dwSize = 0;
    DWORD dwFlags = 0;
    DWORD dwBufferBytes = 0;
    DWORD dwReserved = 0;
    WAVEFORMATEX* lpwfxFormat = nullptr;
    DWORD dwFXCount = 0;
    void* lpDSCFXDesc = nullptr;
};

// Output device capabilities: 24 DWORDs, 96 bytes.
struct DSCAPS {
    DWORD dwSize = 0;
    DWORD dwFlags = 0;
    DWORD dwMinSecondarySampleRate = 0;
    DWORD dwMaxSecondarySampleRate = 0;
    DWORD dwPrimaryBuffers = 0;
    DWORD dwMaxHwMixingAllBuffers = 0;
    DWORD dwMaxHwMixingStaticBuffers = 0;
    DWORD dwMaxHwMixingStreamingBuffers = 0;
    DWORD dwFreeHwMixingAllBuffers = 0;
    DWORD dwFreeHwMixingStaticBuffers = 0;
    DWORD dwFreeHwMixingStreamingBuffers = 0;
    DWORD dwMaxHw3DAllBuffers = 0;
    DWORD dwMaxHw3DStaticBuffers = 0;
    DWORD dwMaxHw3DStreamingBuffers = 0;
    DWORD dwFreeHw3DAllBuffers = 0;
    DWORD dwFreeHw3DStaticBuffers = 0;
    DWORD dwFreeHw3DStreamingBuffers = 0;
    DWORD dwTotalHwMemBytes = 0;
    DWORD dwFreeHwMemBytes = 0;
    DWORD dwMaxContigFreeHwMemBytes = 0;
    DWORD dwUnlockTransferRateHwBuffers = 0;
    DWORD dwPlayCpuOverheadSwBuffers = 0;
    DWORD dwReserved1 = 0;
    DWORD dwReserved2 = 0;
};
static_assert(sizeof(DSCAPS) == 96);

// Capture device capabilities (16 bytes).
struct DSCCAPS {
    DWORD dwSize = 0;
    DWORD dwFlags = 0;
    DWORD dwFormats = 0;
    DWORD dwChannels = 0;
};

// Capture buffer capabilities (16 bytes).
struct DSCBCAPS {
    DWORD dwSize = 0;
    DWORD dwFlags = 0;
    DWORD dwBufferBytes = 0;
    DWORD dwReserved = 0;
};

// Reference counting shared by every sound object. A new object starts with one
// reference, which its creator hands over in a SoundRef; the last Release frees it.
class SoundObject {
  public:
    SoundObject() = default;
    SoundObject(const SoundObject&) = delete;
    SoundObject& operator=(const SoundObject&) = delete;
    DWORD AddRef() { return ++references_; }
    DWORD Release() {
        const DWORD left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

  protected:
    virtual ~SoundObject() = default;

  private:
    std::atomic<DWORD> references_{1};
};

// A counted reference: copying adds one, reset/assignment/destruction release one.
// An empty handle is the nil reference.
template <class T>
class SoundRef {
  public:
    SoundRef() = default;
    // Takes over one reference that the caller owns (a fresh object's first one).
    explicit SoundRef(T* adopted) : object_(adopted) {}
    SoundRef(const SoundRef& other) : object_(other.object_) {
        if (object_ != nullptr) {
            object_->AddRef();
        }
    }
    SoundRef(SoundRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    SoundRef& operator=(SoundRef other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~SoundRef() { reset(); }

    // Releases the reference held, if any; the handle becomes nil.
    void reset() {
        if (T* old = std::exchange(object_, nullptr)) {
            old->Release();
        }
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    friend bool operator==(const SoundRef& a, const SoundRef& b) { return a.object_ == b.object_; }

  private:
    T* object_ = nullptr;
};

template <class T, class... Args>
SoundRef<T> MakeSoundRef(Args&&... args) {
    return SoundRef<T>(new T(std::forward<Args>(args)...));
}

// A primary or a static secondary buffer.
class IDirectSoundBuffer : public SoundObject {
  public:
    // Primary buffer only: the output format (secondary buffers: DSERR_UNSUPPORTED).
    virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
    // Secondary buffer: (0, 0, DSBLOCK_ENTIREBUFFER) gives the whole buffer as the
    // first region and an empty second one; (offset, bytes, 0) gives one region, or
    // two when the span passes the end. audio2/bytes2 may be null.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, void** audio1, DWORD* bytes1, void** audio2,
                         DWORD* bytes2, DWORD flags) = 0;
    // Ends a Lock with the regions it returned.
    virtual HRESULT Unlock(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2) = 0;
    // Secondary buffer: (0, 0, 0) plays once from the start and stops at the end.
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT Stop() = 0;
    // DSBSTATUS_PLAYING while it plays. A buffer whose device goes away while it
    // plays ends as if it had played to the end.
    virtual HRESULT GetStatus(DWORD* status) = 0;
    // The play cursor (byte offset) and the write cursor; either may be null.
    virtual HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) = 0;
};

class IDirectSound8 : public SoundObject {
  public:
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
    // The handle passed in is cleared first (its object released), then set on
    // success. outer must be null.
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc,
                                      SoundRef<IDirectSoundBuffer>& buffer, void* outer) = 0;
    // caps->dwSize must be 96.
    virtual HRESULT GetCaps(DSCAPS* caps) = 0;
};

// A capture ring of dwBufferBytes bytes. After Start the device writes into it on
// its own and moves the capture cursor; the cursor covers only complete data.
class IDirectSoundCaptureBuffer : public SoundObject {
  public:
    // Copies at most `bytesAllocated` bytes of the format (18 at most) and tells
    // how many were written in *bytesWritten (may be null).
    virtual HRESULT GetFormat(WAVEFORMATEX* format, DWORD bytesAllocated, DWORD* bytesWritten) = 0;
    // caps->dwSize must be 16.
    virtual HRESULT GetCaps(DSCBCAPS* caps) = 0;
    // DSCBSTART_LOOPING: round and round; 0: one pass, ending at the end of the ring.
    // Capture restarts at offset 0. DSERR_NORESPONSE when the server did not answer
    // within a quarter of a second.
    virtual HRESULT Start(DWORD flags) = 0;
    virtual HRESULT Stop() = 0;
    // DSCBSTATUS_CAPTURING, DSCBSTATUS_LOOPING. When the device went away during
    // the capture (the audio server stopped, the device removed), this and
    // GetCurrentPosition fail with DSERR_NODRIVER until Stop or Start, and with
    // DSERR_NORESPONSE when it stopped answering instead; after Stop the
    // cursor tells how far the capture got, and the bytes up to it stay readable.
    virtual HRESULT GetStatus(DWORD* status) = 0;
    // The capture cursor: the byte offset up to which data is complete (bytes
    // captured since Start, modulo the ring length when looping; a finished one-pass
    // capture reports the ring length). The read cursor equals it here. Either may
    // be null. A looping ring whose reader takes the bytes up to each cursor it is
    // given holds back what the reader has not taken (see capture_ring.h);
    // DSERR_CAPTURELAPPED, once, when the reader fell so far behind that sound was
    // lost (the cursor is given all the same).
    virtual HRESULT GetCurrentPosition(DWORD* capturePosition, DWORD* readPosition) = 0;
    // (offset, bytes, 0) with offset < length and 0 < bytes <= length: one region,
    // or two when the span passes the end (the second at offset 0; otherwise
    // *audio2 = null, *bytes2 = 0). With audio2/bytes2 null only the first region
    // is given. DSCBLOCK_ENTIREBUFFER locks the whole ring. Any other span fails
    // with DSERR_INVALIDPARAM; failures leave the outputs null/0. The device does
    // not write into locked bytes until the Unlock. A span up to the cursor last
    // given that holds lost sound fails with DSERR_CAPTURELAPPED.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, void** audio1, DWORD* bytes1, void** audio2,
                         DWORD* bytes2, DWORD flags) = 0;
    virtual HRESULT Unlock(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2) = 0;
};

class IDirectSoundCapture8 : public SoundObject {
  public:
    // The handle passed in is cleared first (its object released, so an earlier
    // ring is gone even if the creation fails), then set on success.
    virtual HRESULT CreateCaptureBuffer(const DSCBUFFERDESC* desc,
                                        SoundRef<IDirectSoundCaptureBuffer>& buffer,
                                        void* outer) = 0;
    // caps->dwSize must be 16.
    virtual HRESULT GetCaps(DSCCAPS* caps) = 0;
};

// One device per call: guid is null for the first entry (the primary driver).
// Return nonzero to go on, zero to stop the enumeration.
using LPDSENUMCALLBACKA = int (*)(GUID* guid, const char* description, const char* module,
                                  void* context);

// The waveform output: a handle (0 = none) and the header of one block.
using HWAVEOUT = std::uint32_t;
constexpr DWORD WAVE_MAPPER = 0xFFFFFFFFu;
constexpr DWORD CALLBACK_WINDOW = 0x10000;
constexpr DWORD WHDR_DONE = 1;
constexpr DWORD WHDR_PREPARED = 2;
constexpr DWORD WHDR_INQUEUE = 0x10;

struct WAVEHDR {
    char* lpData = nullptr;
    DWORD dwBufferLength = 0;
    DWORD dwBytesRecorded = 0;
    std::uintptr_t dwUser = 0;
    DWORD dwFlags = 0;
    DWORD dwLoops = 0;
    WAVEHDR* lpNext = nullptr;
    std::uintptr_t reserved = 0;
};

// The sound system of one program instance: the top-level operations.
class SoundSystem {
  public:
    virtual ~SoundSystem() = default;

    // The output device (guid null: the default one). soundDevice is cleared first.
    virtual HRESULT DirectSoundCreate8(const GUID* guid, SoundRef<IDirectSound8>& soundDevice,
                                       void* outer) = 0;
    // Output devices: first the primary driver (null GUID), then each device with
    // its description.
    virtual HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, void* context) = 0;
    // The capture device with this GUID (null: the default one).
    virtual HRESULT DirectSoundCaptureCreate8(const GUID* guid,
                                              SoundRef<IDirectSoundCapture8>& captureDevice,
                                              void* outer) = 0;
    virtual HRESULT DirectSoundCaptureEnumerateA(LPDSENUMCALLBACKA callback, void* context) = 0;

    // Opens an output for the format (deviceId WAVE_MAPPER: the default output).
    // callback/instance/flags are accepted and not used: no notifications are sent.
    // A zero rate or a format other than PCM 16-bit mono/stereo gives WAVERR_BADFORMAT.
    virtual MMRESULT waveOutOpen(HWAVEOUT* output, DWORD deviceId, const WAVEFORMATEX* format,
                                 std::uintptr_t callback, std::uintptr_t instance, DWORD flags) = 0;
    virtual MMRESULT waveOutPrepareHeader(HWAVEOUT output, WAVEHDR* header, DWORD headerBytes) = 0;
    virtual MMRESULT waveOutUnprepareHeader(HWAVEOUT output, WAVEHDR* header,
                                            DWORD headerBytes) = 0;
    // Queues the block. The data is copied at this call, so the caller may change
    // or free it at once; the header is marked WHDR_DONE and is free for reuse.
    virtual MMRESULT waveOutWrite(HWAVEOUT output, WAVEHDR* header, DWORD headerBytes) = 0;
    // Stops what plays and drops what is queued.
    virtual MMRESULT waveOutReset(HWAVEOUT output) = 0;
    // Stops and closes the output; the handle is invalid afterwards.
    virtual MMRESULT waveOutClose(HWAVEOUT output) = 0;
};

