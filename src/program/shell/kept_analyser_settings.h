// The analyser views' kept settings: the view shown, the FFT size and window, the
// frequency axis, the level range, the averaging, the peak hold and the
// spectrogram's overlap, under the keys "analyser/...".
#pragma once

#include <vector>

#include "program/shell/kept_settings.h"

const std::vector<KeptSetting>& AnalyserKeptSettings();
