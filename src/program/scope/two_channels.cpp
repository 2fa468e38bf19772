#include "program/scope/two_channels.h"

#include <cstring>
#include <utility>

#include "program/measure/trigger.h"
#include "program/recording/status_text.h"
#include "program/scope/time_base.h"
#include "program/shell/program.h"

namespace {

// ScopeBuffer2 holds as many samples as ScopeBuffer; it is made when first needed.
void ProvideScopeBuffer2(Program& program) {
    if (program.ScopeBuffer2.ByteSize() != program.ScopeBuffer.ByteSize())
        program.ScopeBuffer2.Allocate(program.ScopeBuffer.ByteSize());
}

// Nothing held was read in the ring's former format or rate.
void DropHeldSamples(Program& program) {
    program.SampleCount = 0;
    ForgetTriggerHistory(program);
}

}  // namespace

bool InputHasTwoChannels(const AudioDevices& audio) {
    return audio.CaptureDevice && audio.CaptureCaps.dwChannels >= 2;
}

bool Channel2Unavailable(const Program& program) {
    if (!program.Channel2Wanted) return false;
    if (!InputHasTwoChannels(program.Audio)) return true;
    return program.Mode == OperatingMode::ScopeRunning && !program.Channel2Active;
}

void ShowChannelNotice(Program& program, const std::string& text) {
    program.ChannelNotice = text;
    // From the clock's time now: a notice can come before the first tick (the scope
    // starting with the program), when the tick before tells no time at all.
    program.ChannelNoticeTick = program.Services.Ticks.GetTickCount();
    ShowStatusText(program, text);
}

void AgeChannelNotice(Program& program, std::uint32_t now) {
    // Unsigned difference: right across the tick-count wrap.
    if (program.ChannelNoticeTick && now - *program.ChannelNoticeTick >= ChannelNoticeMilliseconds)
        program.ChannelNoticeTick.reset();
}

void ToggleChannel2(Program& program) {
    program.Channel2Wanted = !program.Channel2Wanted;
    if (!program.Channel2Wanted) {
        // Hidden at once in every mode; the running scope goes back to one channel.
        if (program.Channel2Active && program.Mode == OperatingMode::ScopeRunning) {
            ApplyTimeBase(program);
        }
        program.Channel2Active = false;
        return;
    }
    if (!InputHasTwoChannels(program.Audio)) {
        ShowChannelNotice(program, OneChannelInputText);
        return;
    }
    // Other modes take channel 2 when the scope runs next; a recording is never
    // changed by it.
    if (program.Mode == OperatingMode::ScopeRunning) ApplyTimeBase(program);
}

void ToggleTriggerChannel(Program& program) {
    if (program.TriggerChannel == 1 && !program.Channel2Active) {
        ShowChannelNotice(program, TriggerNeedsChannel2Text);
        return;
    }
    program.TriggerChannel = program.TriggerChannel == 2 ? 1 : 2;
}

bool TriggerOnChannel2(const Program& program) {
    return program.Channel2Active && program.TriggerChannel == 2 &&
           program.TriggerHistory2.size() == program.TriggerHistory.size();
}

std::string NameTriggerSource(const Program& program, std::string text) {
    if (!program.Channel2Active) return text;
    const std::string source = program.TriggerChannel == 2 ? "CH2 " : "CH1 ";
    // After "trig ".
    const std::size_t at = text.find(' ');
    text.insert(at == std::string::npos ? text.size() : at + 1, source);
    return text;
}

void OpenScopeRing(Program& program, double seconds, HRESULT& result) {
    AudioDevices& audio = program.Audio;
    const bool wasActive = program.Channel2Active;
    const WORD channelsBefore = audio.CaptureRingFormat.nChannels;
    const DWORD rateBefore = audio.CaptureFormat.nSamplesPerSec;
    bool two = program.Channel2Wanted && InputHasTwoChannels(audio);
    OpenCaptureBuffer(audio, program.SampleRate, result, seconds,
                      two ? CaptureRingKind::TwoChannel : CaptureRingKind::Mono);
    // An input whose server will not give two channels after all: one channel.
    if (two && result == DSERR_BADFORMAT) {
        two = false;
        result = DS_OK;
        OpenCaptureBuffer(audio, program.SampleRate, result, seconds, CaptureRingKind::Mono);
    }
    if (two) ProvideScopeBuffer2(program);
    program.Channel2Active = two;
    const bool lost = program.ScopeRingHadChannel2 && !two && program.Channel2Wanted;
    // A start on an input without channel 2 says so once, as key 2 would; a start
    // that loses the channel 2 of the ring before says that instead.
    const bool missing = std::exchange(program.ScopeRingStarting, false) && !lost && !two &&
                         program.Channel2Wanted && result == DS_OK;
    program.ScopeRingHadChannel2 = two;
    // The new ring is written from its start: read on from where the old one was
    // left, the scope would take the new ring's unwritten rest for sound (a flat
    // line across the trace). Samples held at another rate or in another layout
    // would be drawn on the wrong time axis or channel.
    program.CaptureReadPos = 0;
    if (two != wasActive || audio.CaptureRingFormat.nChannels != channelsBefore ||
        audio.CaptureFormat.nSamplesPerSec != rateBefore)
        DropHeldSamples(program);
    if (lost) ShowChannelNotice(program, Channel2LostText);
    if (missing) ShowChannelNotice(program, OneChannelInputText);
}

CaptureRingKind RecordingRing(const Program& program) {
    return program.Channel2Active ? CaptureRingKind::FirstChannel : CaptureRingKind::Mono;
}

bool ReadsTwoChannels(const Program& program) {
    return program.Channel2Active && program.Audio.CaptureRingFormat.nChannels == 2;
}

std::size_t SplitFrames(Program& program, const void* source, std::uint32_t bytes) {
    const std::size_t frames = bytes / (2 * sizeof(std::int16_t));
    program.FrameSplit1.resize(frames);
    program.FrameSplit2.resize(frames);
    const auto* bytesIn = static_cast<const std::uint8_t*>(source);
    std::int16_t* left = program.FrameSplit1.data();
    std::int16_t* right = program.FrameSplit2.data();
    for (std::size_t i = 0; i < frames; ++i) {
        std::int16_t frame[2];
        std::memcpy(frame, bytesIn + 4 * i, sizeof frame);
        left[i] = frame[0];
        right[i] = frame[1];
    }
    return frames;
}
