// The texts of the scope's cursors: the two times with their difference and its
// frequency, and the two levels with their difference.
#pragma once

#include <string>

// A time in milliseconds with three decimals below one second ("2.268 ms"),
// otherwise in seconds with four ("12.3456 s").
std::string CursorTimeValueText(double seconds);

// "t1 1.134 ms  t2 3.401 ms  Δt 2.268 ms  1/Δt 441.0 Hz": Δt is t2 - t1, and
// 1/Δt the frequency of a period as long as it (a dash while the two coincide).
std::string CursorTimeText(double t1, double t2);

// "V1 0.250 v  V2 -0.250 v  ΔV -0.500 v" with voltDecimals decimals; ΔV is V2 - V1.
std::string CursorLevelText(double v1, double v2, int voltDecimals);
