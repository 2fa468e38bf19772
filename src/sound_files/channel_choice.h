// Which sound of a file with more than one channel becomes the program's one channel.
#pragma once

#include <cstdint>

enum class ChannelChoice : std::uint8_t {
    First,   // channel 1 (left)
    Second,  // channel 2 (right); channel 1 of a mono file
    Mix,     // the mean of all channels
};
