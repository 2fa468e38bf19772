/*
 * Keeps the virtual sound system's time and works out from it how far each started sound has got.
 * Nothing advances in the background: StartPlay notes a start time, and IsPlaying and BytesPlayed
 * first call UpdatePlays to count the bytes due by now. Sounds are only ever appended here, so the
 * indexes kept by running plays and by the per-owner map stay valid.
 */
#include "audio/virtual/virtual_state.h"

#include <algorithm>
#include <cstring>

VirtualState::VirtualState() {
    outputCaps.dwMinSecondarySampleRate = 100;
    outputCaps.dwMaxSecondarySampleRate = 200000;
    outputCaps.dwPrimaryBuffers = 1;
}

std::uint64_t VirtualState::Now() const {
    if (mode == VirtualSoundSystem::TimeMode::Stepped) {
        return steppedNanoseconds;
    }
    const auto elapsed = std::chrono::steady_clock::now() - realStart;
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
}

HRESULT VirtualState::Check(VirtualOp op) {
    ++calls[op];
    const auto found = failures.find(op);
    if (found == failures.end()) {
        return DS_OK;
    }
    // Copied before the erase below destroys the entry.
    const HRESULT code = found->second.code;
    // A count of 2 fails two calls and is then erased; zero or a negative count is never used up.
    if (found->second.times > 0 && --found->second.times == 0) {
        failures.erase(found);
    }
    return code;
}

std::size_t VirtualState::StartPlay(PlayedSound::Source source, const WAVEFORMATEX& format,
                                    std::vector<std::uint8_t> data, const void* owner,
                                    std::string device) {
    PlayedSound sound;
    sound.device = std::move(device);
    sound.source = source;
    sound.format = format;
    sound.data = std::move(data);
    played.push_back(std::move(sound));
    playing.push_back(
        ActivePlay{played.size() - 1, Now(), format.nSamplesPerSec, format.nBlockAlign, owner});
    // Replaces the owner's earlier entry, so BytesPlayed follows the newest play even while an
    // older one still runs.
    latestPlay[owner] = played.size() - 1;
    return played.size() - 1;
}

void VirtualState::UpdatePlays() {
    const std::uint64_t now = Now();
    std::erase_if(playing, [&](const ActivePlay& play) {
        PlayedSound& sound = played[play.index];
        const std::uint64_t bytes =
            FramesBetween(play.startNanoseconds, now, play.rate) * play.blockAlign;
        // Limited to the data's length before narrowing: after 44100 frames of 4 bytes, 176400
        // bytes are due, but a sound of 1000 bytes stays at 1000. Empty data counts as finished at
        // the first update.
        sound.bytesPlayed = static_cast<DWORD>(std::min<std::uint64_t>(bytes, sound.data.size()));
        return sound.bytesPlayed >= sound.data.size();
    });
}

void VirtualState::StopPlays(const void* owner) {
    // Must come first: once a play has left the list, its bytesPlayed no longer changes.
    UpdatePlays();
    std::erase_if(playing, [owner](const ActivePlay& play) { return play.owner == owner; });
}

const std::vector<std::string>& VirtualState::ListedCaptureDevices() const {
    // Static because the caller gets a reference, which must outlive the call.
    static const std::vector<std::string> none;
    return captureAway ? none : captureDevices;
}

const std::vector<std::string>& VirtualState::ListedOutputDevices() const {
    static const std::vector<std::string> none;
    return outputAway ? none : outputDevices;
}

bool VirtualState::IsPlaying(const void* owner) {
    UpdatePlays();
    return std::any_of(playing.begin(), playing.end(),
                       [owner](const ActivePlay& play) { return play.owner == owner; });
}

DWORD VirtualState::BytesPlayed(const void* owner) {
    UpdatePlays();
    // The entry outlasts the play itself, so the final count stays readable until ForgetOwner.
    const auto found = latestPlay.find(owner);
    return found == latestPlay.end() ? 0 : played[found->second].bytesPlayed;
}

void VirtualState::ForgetOwner(const void* owner) {
    StopPlays(owner);
    latestPlay.erase(owner);
}

void VirtualState::LoseCaptures(HRESULT reason, bool secondChannelOnly) {
    captureLosses.push_back(CaptureLoss{Now(), reason, secondChannelOnly});
}

void VirtualState::EndPlays() {
    UpdatePlays();
    playing.clear();
}

std::int16_t VirtualState::SignalSample(std::uint64_t frame, DWORD rate) const {
    return SignalSampleAt(signal, frame, rate);
}

VirtualSignal VirtualState::SecondSignal() const {
    // Derived at each call, so an unchosen second channel follows later changes of the first
    // signal.
    return signal2Chosen ? signal2 : DefaultSecondChannel(signal);
}

void VirtualState::FillFrames(std::uint8_t* out, std::uint64_t firstFrame, std::uint64_t count,
                              const WAVEFORMATEX& format) const {
    const bool two = format.nChannels == 2;
    const VirtualSignal second = two ? SecondSignal() : VirtualSignal{};
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint8_t* frame = out + i * format.nBlockAlign;
        const std::int16_t left = SignalSample(firstFrame + i, format.nSamplesPerSec);
        std::memcpy(frame, &left, 2);
        if (two) {
            const std::int16_t right = SignalSampleAt(second, firstFrame + i, format.nSamplesPerSec);
            std::memcpy(frame + 2, &right, 2);
        }
    }
}

GUID VirtualState::DeviceGuid(int kind, std::size_t index) const {
    GUID guid;
    guid.Bytes = {'V', 'i', 'r', 't', 'u', 'a', 'l', ' ', static_cast<std::uint8_t>(kind)};
    // Low byte first: index 300 gives 44 and 1.
    guid.Bytes[12] = static_cast<std::uint8_t>(index);
    guid.Bytes[13] = static_cast<std::uint8_t>(index >> 8);
    return guid;
}
