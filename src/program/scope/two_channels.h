// The second channel of the live scope: key 2 shows or hides it, the scope's
// capture ring is opened in two channels while it is shown, and Ctrl+T takes the
// trigger's crossings from either channel. Channel 2 needs an input with two
// channels (the capture device's dwChannels); a one-channel input gives a line on
// screen instead, never a copy of channel 1. A recording stays one channel: while
// channel 2 is shown it records the input's first channel alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "program/sound/audio_devices.h"

struct Program;

constexpr const char* OneChannelInputText = "Channel 2: this input has one channel";
constexpr const char* Channel2LostText = "Channel 2 is off: the input now has one channel";
constexpr const char* TriggerNeedsChannel2Text =
    "Trigger source: channel 2 is not shown (key 2 shows it)";
constexpr const char* RecordingChannel1Remark = "channel 1 only";
// How long the scope's frames show a channel notice.
constexpr std::uint32_t ChannelNoticeMilliseconds = 3000;

// The input in use has a second channel.
bool InputHasTwoChannels(const AudioDevices& audio);
// Channel 2 is wanted but cannot be shown: the input in use has one channel (or
// there is none), or the running scope's input refused two.
bool Channel2Unavailable(const Program& program);
// Key 2: shows or hides channel 2. On a one-channel input the wish is kept (a
// two-channel input found later gets it) and a line says why nothing shows. The
// running scope reopens its ring at once; during a recording only the drawing
// changes.
void ToggleChannel2(Program& program);
// Ctrl+T: the trigger's crossings from channel 1 or channel 2 (channel 2 only
// while it is shown; otherwise a line says so).
void ToggleTriggerChannel(Program& program);
// The trigger takes its crossings from channel 2 now.
bool TriggerOnChannel2(const Program& program);
// The trigger's label text with the source named while channel 2 is shown
// ("trig CH2 ..."); `text` as it is otherwise.
std::string NameTriggerSource(const Program& program, std::string text);

// Opens the running scope's capture ring of `seconds`: in two channels while
// channel 2 is wanted and the input has them, else in one. When the format
// changes, what is held is dropped, so no frame of one format is read as the
// other; losing channel 2 (the input changed, or it refused two channels) puts
// a line on screen, and so does the first ring of a start (ScopeRingStarting)
// that cannot give the channel 2 wanted.
void OpenScopeRing(Program& program, double seconds, HRESULT& result);
// The ring for a recording: mono, of the input's first channel while channel 2 is shown.
CaptureRingKind RecordingRing(const Program& program);

// The scope's ring holds two-channel frames now.
bool ReadsTwoChannels(const Program& program);
// Takes `bytes` of interleaved two-channel frames apart into FrameSplit1 and
// FrameSplit2 (whole frames only); the number of frames.
std::size_t SplitFrames(Program& program, const void* source, std::uint32_t bytes);

// Shows `text` as a status line now and on the scope's frames for a while.
void ShowChannelNotice(Program& program, const std::string& text);
// Ends the notice once ChannelNoticeMilliseconds have passed.
void AgeChannelNotice(Program& program, std::uint32_t now);
