// One line of text on the scope screen, used by the recorder and the WAV files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct Program;

// Clears DrawBitmap to BackColor, writes `text` at (100, 100) with the bitmap's
// canvas in its current font and brush, and shows the bitmap on the paint box. The
// text stays until the next frame replaces it. Does nothing without a bitmap.
void ShowStatusText(Program& program, std::string_view text);
// The same with a remark on a line of its own just below the text.
void ShowStatusText(Program& program, std::string_view text, std::string_view remark);

// Seconds of `bytes` bytes at `bytesPerSecond` for a status line: two decimals and
// a point in any locale ("10.00"); "0.00" when there is no rate.
std::string StatusSeconds(std::uint64_t bytes, std::uint64_t bytesPerSecond);
