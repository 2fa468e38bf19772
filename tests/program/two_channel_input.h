// A sound system in front of the virtual one whose capture input has as many
// channels as the test says (what its GetCaps reports), refuses a two-channel ring
// when it has one, and delivers in a two-channel ring channel 1's signal on the
// left and its negation on the right, so that each frame's two samples can be told
// apart and checked against each other. It keeps every capture ring asked for.
#pragma once

#include <vector>

#include "audio/api/sound_layer.h"
#include "audio/virtual/virtual_sound_system.h"

// Calls go straight through to the inner system except on the capture path: opening a capture
// device wraps it in a Device, whose buffers are wrapped in a Ring, and the Ring rewrites what a
// lock hands out. Devices keep a reference to this object and read its settings, so it must
// outlive them, as the inner system must outlive it.
class TwoChannelInput final : public SoundSystem {
  public:
    // Copied out of the caller's description, whose pointers need not last beyond the call. The
    // field order matters, because CreateCaptureBuffer fills the struct by position.
    struct RingAsked {
        DWORD flags = 0;
        WORD channels = 0;
        WORD blockAlign = 0;
        DWORD rate = 0;
        DWORD bytes = 0;
    };

    explicit TwoChannelInput(VirtualSoundSystem& inner) : inner_(inner) {}

    // The input's channels as its capture device reports them when opened.
    DWORD channels = 2;
    // Refuse two-channel rings although the device reports two channels.
    bool refuseTwoChannels = false;
    // In order of asking, refused requests included, so the size tells whether the program asked
    // again and the last entry is its latest attempt.
    std::vector<RingAsked> rings;

    HRESULT DirectSoundCreate8(const GUID* guid, SoundRef<IDirectSound8>& device,
                               void* outer) override {
        return inner_.DirectSoundCreate8(guid, device, outer);
    }
    HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, void* context) override {
        return inner_.DirectSoundEnumerateA(callback, context);
    }
    HRESULT DirectSoundCaptureCreate8(const GUID* guid, SoundRef<IDirectSoundCapture8>& device,
                                      void* outer) override {
        SoundRef<IDirectSoundCapture8> inner;
        // Cleared first, so a failing open leaves the caller with an empty reference and not with
        // the previous device.
        device.reset();
        const HRESULT result = inner_.DirectSoundCaptureCreate8(guid, inner, outer);
        // The new Device gets this object for the settings and the ring list, and shares ownership
        // of the inner device through its own reference.
        if (result == DS_OK) device = SoundRef<IDirectSoundCapture8>(new Device(*this, inner));
        return result;
    }
    HRESULT DirectSoundCaptureEnumerateA(LPDSENUMCALLBACKA callback, void* context) override {
        return inner_.DirectSoundCaptureEnumerateA(callback, context);
    }
    MMRESULT waveOutOpen(HWAVEOUT* output, DWORD deviceId, const WAVEFORMATEX* format,
                         std::uintptr_t callback, std::uintptr_t instance, DWORD flags) override {
        return inner_.waveOutOpen(output, deviceId, format, callback, instance, flags);
    }
    MMRESULT waveOutPrepareHeader(HWAVEOUT output, WAVEHDR* header, DWORD bytes) override {
        return inner_.waveOutPrepareHeader(output, header, bytes);
    }
    MMRESULT waveOutUnprepareHeader(HWAVEOUT output, WAVEHDR* header, DWORD bytes) override {
        return inner_.waveOutUnprepareHeader(output, header, bytes);
    }
    MMRESULT waveOutWrite(HWAVEOUT output, WAVEHDR* header, DWORD bytes) override {
        return inner_.waveOutWrite(output, header, bytes);
    }
    MMRESULT waveOutReset(HWAVEOUT output) override { return inner_.waveOutReset(output); }
    MMRESULT waveOutClose(HWAVEOUT output) override { return inner_.waveOutClose(output); }

  private:
    // Whether the ring has two channels is fixed at its creation, since a ring's format does not
    // change afterwards. A one-channel ring passes its samples through untouched.
    class Ring final : public IDirectSoundCaptureBuffer {
      public:
        Ring(SoundRef<IDirectSoundCaptureBuffer> inner, bool twoChannels)
            : inner_(std::move(inner)), twoChannels_(twoChannels) {}
        HRESULT GetFormat(WAVEFORMATEX* format, DWORD bytes, DWORD* written) override {
            return inner_->GetFormat(format, bytes, written);
        }
        HRESULT GetCaps(DSCBCAPS* caps) override { return inner_->GetCaps(caps); }
        HRESULT Start(DWORD flags) override { return inner_->Start(flags); }
        HRESULT Stop() override { return inner_->Stop(); }
        HRESULT GetStatus(DWORD* status) override { return inner_->GetStatus(status); }
        HRESULT GetCurrentPosition(DWORD* capture, DWORD* read) override {
            return inner_->GetCurrentPosition(capture, read);
        }
        HRESULT Lock(DWORD offset, DWORD bytes, void** audio1, DWORD* bytes1, void** audio2,
                     DWORD* bytes2, DWORD flags) override {
            const HRESULT result =
                inner_->Lock(offset, bytes, audio1, bytes1, audio2, bytes2, flags);
            // The regions are valid after a successful lock alone. The right channel is written
            // into the locked memory itself before the caller sees it; the left samples stay, so
            // locking the same bytes again gives the same result.
            if (result == DS_OK && twoChannels_) {
                NegateRight(*audio1, *bytes1);
                // A lock that does not wrap past the ring's end has no second region, and a caller
                // may pass no pointer for one. Both regions are taken to begin with a left sample,
                // so offsets must lie on whole 4-byte frames.
                if (audio2 != nullptr && *audio2 != nullptr) NegateRight(*audio2, *bytes2);
            }
            return result;
        }
        HRESULT Unlock(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2) override {
            return inner_->Unlock(audio1, bytes1, audio2, bytes2);
        }

      private:
        // The right sample of each frame becomes the left one's negation.
        static void NegateRight(void* region, DWORD bytes) {
            auto* samples = static_cast<std::int16_t*>(region);
            // The count is in 16-bit samples: 8 bytes are 4 samples, so i takes 0 and 2 and
            // samples 1 and 3 are written. Adding 1 on the left side keeps an empty region from
            // wrapping the unsigned count, and a left sample without its partner is skipped.
            for (DWORD i = 0; i + 1 < bytes / 2; i += 2) {
                // 32768 does not fit in 16 bits, so the negation of -32768 is held at 32767.
                samples[i + 1] =
                    static_cast<std::int16_t>(samples[i] == -32768 ? 32767 : -samples[i]);
            }
        }
        SoundRef<IDirectSoundCaptureBuffer> inner_;
        bool twoChannels_;
    };

    class Device final : public IDirectSoundCapture8 {
      public:
        // The channel count is copied here, so a test that changes it must have the input reopened
        // before the program can notice. The refusal switch is read from the owner at each request
        // and works at once.
        Device(TwoChannelInput& owner, SoundRef<IDirectSoundCapture8> inner)
            : owner_(owner), inner_(std::move(inner)), channels_(owner.channels) {}
        HRESULT CreateCaptureBuffer(const DSCBUFFERDESC* desc,
                                    SoundRef<IDirectSoundCaptureBuffer>& buffer,
                                    void* outer) override {
            buffer.reset();
            const bool two = desc != nullptr && desc->lpwfxFormat != nullptr &&
                             desc->lpwfxFormat->nChannels == 2;
            // Noted before the refusal below, so that a rejected two-channel request still shows
            // in the list.
            if (desc != nullptr && desc->lpwfxFormat != nullptr) {
                const WAVEFORMATEX& format = *desc->lpwfxFormat;
                owner_.rings.push_back({desc->dwFlags, format.nChannels, format.nBlockAlign,
                                        format.nSamplesPerSec, desc->dwBufferBytes});
            }
            // Refused before the inner device is asked: the buffer stays empty and the caller gets
            // the error for an unsupported format.
            if (two && (channels_ < 2 || owner_.refuseTwoChannels)) return DSERR_BADFORMAT;
            SoundRef<IDirectSoundCaptureBuffer> inner;
            const HRESULT result = inner_->CreateCaptureBuffer(desc, inner, outer);
            if (result == DS_OK) buffer = SoundRef<IDirectSoundCaptureBuffer>(new Ring(inner, two));
            return result;
        }
        HRESULT GetCaps(DSCCAPS* caps) override {
            const HRESULT result = inner_->GetCaps(caps);
            // Just the channel count is replaced; the other capabilities are the inner device's
            // own, and a failed call leaves the structure alone.
            if (result == DS_OK) caps->dwChannels = channels_;
            return result;
        }

      private:
        TwoChannelInput& owner_;
        SoundRef<IDirectSoundCapture8> inner_;
        DWORD channels_;  // as the device was when opened
    };

    VirtualSoundSystem& inner_;
};
