/*
 * Thins 4-byte frames to their first two bytes: a frame left from the previous call is finished
 * first, then whole frames are taken straight from the input, and the tail is kept.
 */
#include "audio/api/first_channel_filter.h"

#include <algorithm>
#include <cstring>

const std::vector<std::uint8_t>& FirstChannelFilter::Take(const std::uint8_t* data,
                                                          std::size_t bytes) {
    left_.clear();
    // With 3 bytes pending and 6 new ones, 9 / 4 * 2 reserves 4 bytes: two samples, 1 byte left
    // over.
    left_.reserve((pendingBytes_ + bytes) / FrameBytes * 2);
    if (pendingBytes_ > 0) {
        const std::size_t fill = std::min(FrameBytes - pendingBytes_, bytes);
        std::memcpy(pending_ + pendingBytes_, data, fill);
        pendingBytes_ += fill;
        data += fill;
        bytes -= fill;
        if (pendingBytes_ < FrameBytes) {
            return left_;
        }
        left_.insert(left_.end(), pending_, pending_ + 2);
        pendingBytes_ = 0;
    }
    const std::size_t frames = bytes / FrameBytes;
    for (std::size_t i = 0; i < frames; ++i) {
        left_.push_back(data[i * FrameBytes]);
        left_.push_back(data[i * FrameBytes + 1]);
    }
    pendingBytes_ = bytes - frames * FrameBytes;
    std::memcpy(pending_, data + frames * FrameBytes, pendingBytes_);
    return left_;
}
