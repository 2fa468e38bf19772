// The second channel and the XY display: what the user chose, what the input
// gives, and channel 2's samples beside channel 1's (ScopeBuffer). Channel 1 is
// the left channel; every feature that names no channel uses channel 1 alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "samples/sample_memory.h"

// How long an XY figure stays on screen after it was drawn.
enum class XyPersistence { Off, Short, Long };

struct ChannelValues {
    // The user's choice (key 2), kept in the settings: show channel 2.
    bool Channel2Wanted = false;
    // The capture delivers channel 2 now: wanted, and the input has two channels.
    // While it is set the scope's capture ring holds interleaved two-channel frames,
    // and every read fills ScopeBuffer2 in step with ScopeBuffer.
    bool Channel2Active = false;
    // Channel 2's samples, sample for sample beside ScopeBuffer's (SampleCount of them).
    SampleMemory ScopeBuffer2;
    // The scope view draws channel 1 against channel 2 (key X).
    bool XyShown = false;
    XyPersistence XyFade = XyPersistence::Off;
    // The channel whose crossings the edge trigger takes (key Ctrl+T): 1 or 2.
    std::int32_t TriggerChannel = 1;
    // Each trace's vertical position: its zero line's offset from the screen's
    // middle, in grid divisions, positive upwards. 0 lays the traces over each other.
    double Channel1Position = 0.0;
    double Channel2Position = 0.0;
    // The XY figure's fading image while persistence is on: one brightness per pixel
    // of the plot square (XyFadeSide by XyFadeSide, 0 to 1), faded every frame.
    std::vector<float> XyFadeImage;
    std::int32_t XyFadeSide = 0;
    // The scope view's last frame was XY: a change between XY and the time display
    // draws the cached grid afresh.
    bool XyLastDrawn = false;
    // Channel 2's trigger history and held screen, sample for sample beside
    // TriggerHistory's and HeldScreen's while channel 2 is captured.
    std::vector<std::int16_t> TriggerHistory2;
    std::vector<std::int16_t> HeldScreen2;
    // The two channels of a block of interleaved frames, taken apart.
    std::vector<std::int16_t> FrameSplit1;
    std::vector<std::int16_t> FrameSplit2;
    // The scope's last ring had two channels (a recording in between leaves it set).
    bool ScopeRingHadChannel2 = false;
    // The live scope is starting: its first ring says why channel 2 is missing when
    // it is wanted and the input cannot give it (the wish kept from the last run).
    bool ScopeRingStarting = false;
    // A line about channel 2 that the scope's frames show for a while (it is
    // unavailable, or was lost), and the tick from which it shows.
    std::string ChannelNotice;
    std::optional<std::uint32_t> ChannelNoticeTick;
};
