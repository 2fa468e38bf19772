// Numbers written with a fixed number of decimals and a point, whatever the
// process's locale (the window library sets the user's locale at start).
#pragma once

#include <charconv>
#include <string>

inline std::string FixedText(double value, int decimals) {
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string("?");
}
