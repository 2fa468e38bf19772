// The virtual output device, capture device and their buffers.
#include "audio/virtual/virtual_objects.h"

#include <algorithm>

#include "audio/api/capture_ring.h"
#include "audio/api/object_reports.h"
#include "audio/api/primary_buffer_base.h"

namespace {

// A fixed pseudo-random number for `value` (SplitMix64), so block delays repeat exactly.
std::uint64_t Scramble(std::uint64_t value) {
    // The sums and products are unsigned and wrap modulo 2 to the 64th, which the mixing relies
    // on.
    value += 0x9E3779B97F4A7C15u;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9u;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBu;
    return value ^ (value >> 31);
}

// A counted object of the virtual system: counts itself live and logs its end.
class Tracked {
  public:
    // Keeps a reference to the state and the bare name pointer. An owner must therefore hold the
    // state in a member declared before its Tracked, so that the state outlives it, and pass a
    // name that lasts, such as a string literal.
    Tracked(VirtualState& state, const char* name) : state_(state), name_(name) { ++state_.live; }
    ~Tracked() {
        --state_.live;
        state_.freed.emplace_back(name_);
    }
    // A copy would not pass through the counting constructor, yet its destructor would still count
    // down, so the live count would come out too low.
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;

  private:
    VirtualState& state_;
    const char* name_;
};

// Checks and stores a format, with the rate limits read from the shared state at the time of the
// call.
class VirtualPrimaryBuffer final : public PrimaryBufferBase {
  public:
    explicit VirtualPrimaryBuffer(std::shared_ptr<VirtualState> state)
        : state_(std::move(state)), tracked_(*state_, "PrimaryBuffer") {}
    HRESULT SetFormat(const WAVEFORMATEX* format) override {
        // The state can impose a result on an operation. It is asked before the arguments are
        // looked at, so a forced failure changes nothing in the object; the other methods that
        // call Check on entry follow the same pattern.
        if (const HRESULT forced = state_->Check(VirtualOp::SetFormat); forced != DS_OK) {
            return forced;
        }
        const HRESULT check = CheckPcmFormat(format, state_->minimumRate, state_->maximumRate);
        if (check == DS_OK) {
            format_ = *format;
        }
        return check;
    }

  private:
    std::shared_ptr<VirtualState> state_;
    Tracked tracked_;
    WAVEFORMATEX format_{};
};

// Owns its memory but not its playback: the shared state keeps the plays, with this object's
// address as their owner. Status, position and stop are all answered by asking the state about
// that address.
class VirtualSecondaryBuffer final : public IDirectSoundBuffer {
  public:
    VirtualSecondaryBuffer(std::shared_ptr<VirtualState> state, const WAVEFORMATEX& format,
                           DWORD bytes, std::string device)
        : state_(std::move(state)),
          tracked_(*state_, "SecondaryBuffer"),
          format_(format),
          memory_(bytes),
          device_(std::move(device)) {}
    // The state may live longer than the buffer, and a later buffer may be allocated at the same
    // address, so the owner has to be forgotten before the memory is released.
    ~VirtualSecondaryBuffer() override { state_->ForgetOwner(this); }
    bool Allocated() const { return static_cast<bool>(memory_); }

    HRESULT SetFormat(const WAVEFORMATEX*) override { return DSERR_UNSUPPORTED; }
    HRESULT Lock(DWORD offset, DWORD bytes, void** audio1, DWORD* bytes1, void** audio2,
                 DWORD* bytes2, DWORD flags) override {
        if (const HRESULT forced = state_->Check(VirtualOp::BufferLock); forced != DS_OK) {
            return forced;
        }
        return LockRegions(memory_.data(), Length(), offset, bytes,
                           (flags & DSBLOCK_ENTIREBUFFER) != 0, audio1, bytes1, audio2, bytes2);
    }
    HRESULT Unlock(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2) override {
        if (const HRESULT forced = state_->Check(VirtualOp::BufferUnlock); forced != DS_OK) {
            return forced;
        }
        return CheckUnlockRegions(memory_.data(), Length(), audio1, bytes1, audio2, bytes2);
    }
    // The order of the tests decides the code when several causes hold: a forced result wins, then
    // a silent server, then a missing output. A buffer that is already playing returns DS_OK
    // without starting a second play.
    HRESULT Play(DWORD, DWORD, DWORD) override {
        if (const HRESULT forced = state_->Check(VirtualOp::Play); forced != DS_OK) {
            return forced;
        }
        if (state_->serverSilent) {
            return DSERR_NORESPONSE;
        }
        if (state_->outputAway) {
            return DSERR_NODRIVER;
        }
        if (!state_->IsPlaying(this)) {
            // The state receives a copy of the whole memory, so writing to the buffer afterwards
            // does not alter the sound that was started.
            state_->StartPlay(PlayedSound::Source::SecondaryBuffer, format_,
                              std::vector<std::uint8_t>(memory_.data(), memory_.data() + Length()),
                              this, device_);
        }
        return DS_OK;
    }
    HRESULT Stop() override {
        if (const HRESULT forced = state_->Check(VirtualOp::BufferStop); forced != DS_OK) {
            return forced;
        }
        state_->StopPlays(this);
        return DS_OK;
    }
    HRESULT GetStatus(DWORD* status) override {
        if (const HRESULT forced = state_->Check(VirtualOp::BufferGetStatus); forced != DS_OK) {
            return forced;
        }
        return ReportPlayStatus(state_->IsPlaying(this), status);
    }
    HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override {
        if (const HRESULT forced = state_->Check(VirtualOp::BufferGetCurrentPosition);
            forced != DS_OK) {
            return forced;
        }
        return ReportPlayCursors(state_->BytesPlayed(this), playCursor, writeCursor);
    }

  private:
    DWORD Length() const { return static_cast<DWORD>(memory_.size()); }

    std::shared_ptr<VirtualState> state_;
    Tracked tracked_;
    WAVEFORMATEX format_;
    ZeroedBytes memory_;
    std::string device_;
};

// Simulates a capture without a thread. Frames are made when a caller asks for something: status,
// position, lock and stop first bring the ring up to the state's current time, then answer from
// the ring. The run is described by its start time and the frames delivered so far, from which the
// missing part is worked out.
class VirtualCaptureBuffer final : public IDirectSoundCaptureBuffer {
  public:
    // lossesSeen_ starts at the current number of losses, so a device loss recorded before this
    // buffer existed does not fail it.
    VirtualCaptureBuffer(std::shared_ptr<VirtualState> state, const DSCBUFFERDESC& desc)
        : state_(std::move(state)),
          tracked_(*state_, "CaptureBuffer"),
          format_(*desc.lpwfxFormat),
          flags_(desc.dwFlags),
          ring_(desc.dwBufferBytes, desc.lpwfxFormat->nBlockAlign, BacklogBytes(*desc.lpwfxFormat)),
          lossesSeen_(state_->captureLosses.size()) {}
    bool Allocated() const { return ring_.Allocated(); }

    HRESULT GetFormat(WAVEFORMATEX* format, DWORD bytesAllocated, DWORD* bytesWritten) override {
        if (const HRESULT forced = state_->Check(VirtualOp::CaptureGetFormat); forced != DS_OK) {
            return forced;
        }
        return ReportWaveFormat(format_, format, bytesAllocated, bytesWritten);
    }
    HRESULT GetCaps(DSCBCAPS* caps) override {
        if (const HRESULT forced = state_->Check(VirtualOp::CaptureBufferGetCaps);
            forced != DS_OK) {
            return forced;
        }
        return ReportCaptureBufferCaps(caps, flags_, ring_.Length());
    }
    HRESULT Start(DWORD flags) override {
        if (const HRESULT forced = state_->Check(VirtualOp::CaptureStart); forced != DS_OK) {
            return forced;
        }
        // Settles losses recorded up to now against the earlier run. Left for later, they would be
        // found by the next Update and would fail the run that is about to begin.
        NoticeLoss();
        if (state_->serverSilent) {
            return DSERR_NORESPONSE;
        }
        if (state_->captureAway) {
            return DSERR_NODRIVER;
        }
        ring_.Start((flags & DSCBSTART_LOOPING) != 0);
        // All run counters are set together from one start time. The burst and jitter are copied,
        // so changing them in the state affects the next run and leaves the timing of this one
        // alone.
        startNanoseconds_ = state_->Now();
        framesDelivered_ = 0;
        burst_ = state_->captureBurstNanoseconds;
        jitter_ = state_->captureJitterNanoseconds;
        blocksArrived_ = 0;
        lastArrival_ = startNanoseconds_;
        return DS_OK;
    }
    HRESULT Stop() override {
        if (const HRESULT forced = state_->Check(VirtualOp::CaptureStop); forced != DS_OK) {
            return forced;
        }
        // Must come before the ring stops: UpdateUntil does nothing once the ring is not
        // capturing, and the frames since the last call would be missing.
        Update();
        ring_.Stop();
        return DS_OK;
    }
    HRESULT GetStatus(DWORD* status) override {
        // A null pointer skips the update and is left to the report function to answer.
        if (status != nullptr) {
            Update();
        }
        return ReportCaptureStatus(ring_, status);
    }
    HRESULT GetCurrentPosition(DWORD* capturePosition, DWORD* readPosition) override {
        if (const HRESULT forced = state_->Check(VirtualOp::CaptureGetCurrentPosition);
            forced != DS_OK) {
            return forced;
        }
        Update();
        return ring_.Position(capturePosition, readPosition);
    }
    HRESULT Lock(DWORD offset, DWORD bytes, void** audio1, DWORD* bytes1, void** audio2,
                 DWORD* bytes2, DWORD flags) override {
        if (const HRESULT forced = state_->Check(VirtualOp::CaptureLock); forced != DS_OK) {
            // A forced failure also clears the first region pointer, so the caller is not left
            // with one from an earlier lock.
            if (audio1 != nullptr) {
                *audio1 = nullptr;
            }
            return forced;
        }
        // Brings in the newest frames before the region is handed out.
        Update();
        return ring_.Lock(offset, bytes, (flags & DSCBLOCK_ENTIREBUFFER) != 0, audio1, bytes1,
                          audio2, bytes2);
    }
    HRESULT Unlock(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2) override {
        if (const HRESULT forced = state_->Check(VirtualOp::CaptureUnlock); forced != DS_OK) {
            return forced;
        }
        return ring_.Unlock(audio1, bytes1, audio2, bytes2);
    }

  private:
    // Hands the frames that have arrived since the last update to the ring. Of a
    // long stretch only the newest frames that the ring and its backlog can hold
    // are made; the ring counts the others as lost.
    void Update() {
        // Losses go first. If the ring were filled up to the present before that, it would hold
        // frames from after the moment the device went away.
        NoticeLoss();
        UpdateUntil(state_->Now());
    }

    // A capture that runs when its device goes away or its server stops answering
    // gets the frames taken until then, and fails with the code of that cause.
    // A two-channel capture also fails when the input loses its second channel.
    void NoticeLoss() {
        const std::vector<VirtualState::CaptureLoss>& losses = state_->captureLosses;
        const std::size_t from = lossesSeen_;
        // Marks all entries as seen before looking at them. The first one that applies ends the
        // capture, so those after it need no handling. For a one-channel capture, an entry about
        // the second channel alone is passed over.
        lossesSeen_ = losses.size();
        for (std::size_t i = from; i < losses.size(); ++i) {
            const VirtualState::CaptureLoss loss = losses[i];
            if (!loss.secondChannelOnly || format_.nChannels == 2) {
                // Fills up to the moment of the loss, then fails the ring; in the other order the
                // last frames would not be written.
                UpdateUntil(loss.nanoseconds);
                ring_.Fail(loss.reason);
                return;
            }
        }
    }

    // Frames are counted from the start of the run. `now` must not go back within a run, because
    // the unsigned difference between total and framesDelivered_ would wrap.
    void UpdateUntil(std::uint64_t now) {
        if (!ring_.Capturing()) {
            return;
        }
        const WORD blockAlign = format_.nBlockAlign;
        const std::uint64_t ringFrames = ring_.Length() / blockAlign;
        std::uint64_t total = ArrivedFrames(now);
        if (!ring_.Looping()) {
            // Without looping the capture ends when the ring has been filled once, so later frames
            // are not counted.
            total = std::min(total, ringFrames);
        }
        std::uint64_t frame = framesDelivered_;
        const std::uint64_t kept = ringFrames + BacklogBytes(format_) / blockAlign;
        // With a ring of 1000 frames, a backlog of 500 and 4000 frames arrived since a start with
        // none delivered, kept is 1500: 2500 frames are skipped and frames 2500 to 3999 are made.
        if (total - frame > kept) {
            ring_.Skip((total - kept - frame) * blockAlign);
            frame = total - kept;
        }
        constexpr std::uint64_t ChunkFrames = 4096;
        // Working in chunks limits the scratch memory on a long stretch: 10000 frames are written
        // as 4096, 4096 and 1808. FillFrames gets the frame's number within the run, so the signal
        // carries on across chunks and keeps its place after a skip.
        while (frame < total) {
            const std::uint64_t count = std::min(ChunkFrames, total - frame);
            chunk_.resize(count * blockAlign);
            state_->FillFrames(chunk_.data(), frame, count, format_);
            ring_.Write(chunk_.data(), chunk_.size());
            frame += count;
        }
        framesDelivered_ = total;
    }

    // Frames handed over by time `now`: every frame taken so far, or with bursts
    // those of the blocks that have arrived.
    std::uint64_t ArrivedFrames(std::uint64_t now) {
        const DWORD rate = format_.nSamplesPerSec;
        if (burst_ == 0) {
            return FramesBetween(startNanoseconds_, now, rate);
        }
        // Counts the blocks whose arrival time has been reached. With a burst of 10 ms, no jitter
        // and 35 ms gone, the blocks due at 10, 20 and 30 ms have arrived, so 30 ms of frames are
        // handed over, 1440 at a rate of 48000.
        for (;;) {
            // A delay from 0 to jitter_ inclusive that depends on the block's number alone. A
            // block that has not arrived yet gets the same delay at the next call, so how often a
            // caller polls does not change the timing.
            const std::uint64_t delay = jitter_ == 0 ? 0 : Scramble(blocksArrived_) % (jitter_ + 1);
            const std::uint64_t arrival =
                std::max(lastArrival_, startNanoseconds_ + (blocksArrived_ + 1) * burst_ + delay);
            if (arrival > now) {
                break;
            }
            lastArrival_ = arrival;
            ++blocksArrived_;
        }
        // Measured in whole bursts and not by arrival times: the jitter moves when a block is
        // handed over, not how many frames it holds.
        return FramesBetween(startNanoseconds_, startNanoseconds_ + blocksArrived_ * burst_, rate);
    }

    // Declared before tracked_, which is built from it and refers to it until its own destruction.
    std::shared_ptr<VirtualState> state_;
    Tracked tracked_;
    WAVEFORMATEX format_;
    DWORD flags_;
    CaptureRing ring_;
    std::vector<std::uint8_t> chunk_;
    std::uint64_t startNanoseconds_ = 0;
    std::uint64_t framesDelivered_ = 0;
    std::uint64_t burst_ = 0;   // of the running capture
    std::uint64_t jitter_ = 0;  // of the running capture
    std::uint64_t blocksArrived_ = 0;
    std::uint64_t lastArrival_ = 0;
    std::size_t lossesSeen_;  // entries of state_->captureLosses
};

}  // namespace

// The device objects count themselves in the constructor and destructor bodies, where state_ is
// still held, instead of through a Tracked member.
VirtualSoundDevice::VirtualSoundDevice(std::shared_ptr<VirtualState> state, std::string device)
    : state_(std::move(state)), device_(std::move(device)) {
    ++state_->live;
}

VirtualSoundDevice::~VirtualSoundDevice() {
    --state_->live;
    state_->freed.emplace_back("SoundDevice");
}

HRESULT VirtualSoundDevice::SetCooperativeLevel(HWND, DWORD) {
    return state_->Check(VirtualOp::SetCooperativeLevel);
}

// The description is checked first because its flags decide which operation the state is asked
// about, creating a primary or a secondary buffer. A missing output is reported before the format
// is judged, and it does not prevent a primary buffer.
HRESULT VirtualSoundDevice::CreateSoundBuffer(const DSBUFFERDESC* desc,
                                              SoundRef<IDirectSoundBuffer>& buffer, void* outer) {
    buffer.reset();
    if (const HRESULT record = CheckSoundBufferDesc(desc, outer); record != DS_OK) {
        return record;
    }
    if ((desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0) {
        if (const HRESULT forced = state_->Check(VirtualOp::CreatePrimaryBuffer); forced != DS_OK) {
            return forced;
        }
        if (const HRESULT primary = CheckPrimaryBufferDesc(*desc); primary != DS_OK) {
            return primary;
        }
        buffer = SoundRef<IDirectSoundBuffer>(new VirtualPrimaryBuffer(state_));
        return DS_OK;
    }
    if (const HRESULT forced = state_->Check(VirtualOp::CreateSecondaryBuffer); forced != DS_OK) {
        return forced;
    }
    if (state_->outputAway) {
        return DSERR_NODRIVER;
    }
    if (const HRESULT format =
            CheckSecondaryBufferFormat(*desc, state_->minimumRate, state_->maximumRate);
        format != DS_OK) {
        return format;
    }
    return HandOverBuffer(
        new VirtualSecondaryBuffer(state_, *desc->lpwfxFormat, desc->dwBufferBytes, device_),
        buffer);
}

HRESULT VirtualSoundDevice::GetCaps(DSCAPS* caps) {
    if (const HRESULT forced = state_->Check(VirtualOp::OutputGetCaps); forced != DS_OK) {
        return forced;
    }
    return ReportOutputCaps(caps, state_->outputCaps);
}

VirtualCaptureDevice::VirtualCaptureDevice(std::shared_ptr<VirtualState> state)
    : state_(std::move(state)) {
    ++state_->live;
}

VirtualCaptureDevice::~VirtualCaptureDevice() {
    --state_->live;
    state_->freed.emplace_back("CaptureDevice");
}

// Here the forced result comes before the description check, since there is a single kind of
// capture buffer and nothing has to be read from desc to choose the operation.
HRESULT VirtualCaptureDevice::CreateCaptureBuffer(const DSCBUFFERDESC* desc,
                                                  SoundRef<IDirectSoundCaptureBuffer>& buffer,
                                                  void* outer) {
    buffer.reset();
    if (const HRESULT forced = state_->Check(VirtualOp::CreateCaptureBuffer); forced != DS_OK) {
        return forced;
    }
    if (const HRESULT record = CheckCaptureBufferDesc(desc, outer); record != DS_OK) {
        return record;
    }
    if (state_->captureAway) {
        return DSERR_NODRIVER;
    }
    // A two-channel ring on a one-channel input is refused, as on the servers.
    const auto deviceTakes = [this](const WAVEFORMATEX& format) {
        // Reads the channel count when the check runs, so an input that has lost its second
        // channel refuses two-channel buffers from then on while one-channel ones still pass this
        // test.
        return format.nChannels <= state_->captureChannels;
    };
    if (const HRESULT format =
            CheckCaptureBufferFormat(*desc, state_->minimumRate, state_->maximumRate, deviceTakes);
        format != DS_OK) {
        return format;
    }
    return HandOverBuffer(new VirtualCaptureBuffer(state_, *desc), buffer);
}

HRESULT VirtualCaptureDevice::GetCaps(DSCCAPS* caps) {
    if (const HRESULT forced = state_->Check(VirtualOp::CaptureGetCaps); forced != DS_OK) {
        return forced;
    }
    // Reports the channels the input has at this moment, the same value the format check uses.
    return ReportCaptureCaps(caps, static_cast<DWORD>(state_->captureChannels));
}
