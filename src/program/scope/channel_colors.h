// The channels' colours, shared by their traces, markers, XY figure and readout
// lines: channel 1 yellow, channel 2 cyan.
#pragma once

#include "drawing/drawing_types.h"

constexpr TColor Channel1Color = 0x0000FFFF;
constexpr TColor Channel2Color = 0x00FFFF00;
