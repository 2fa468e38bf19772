// The first channel of interleaved two-channel frames, however a device cuts the
// stream into pieces: every left sample once, in order, no right one.
#include <gtest/gtest.h>

#include <vector>

#include "audio/api/first_channel_filter.h"

namespace {

TEST(FirstChannelFilterTest, KeepsEveryLeftSampleWhereverThePiecesEnd) {
    // 12 frames: left sample k is the bytes (4k, 4k+1), right (4k+2, 4k+3).
    std::vector<std::uint8_t> stream(48);
    for (std::size_t i = 0; i < stream.size(); ++i) {
        stream[i] = static_cast<std::uint8_t>(i);
    }
    std::vector<std::uint8_t> left;
    for (std::size_t k = 0; k < 12; ++k) {
        left.push_back(static_cast<std::uint8_t>(4 * k));
        left.push_back(static_cast<std::uint8_t>(4 * k + 1));
    }
    const std::vector<std::vector<std::size_t>> cuts = {
        {48}, {4, 44}, {1, 1, 1, 1, 44}, {3, 5, 7, 2, 31}, {2, 2, 2, 2, 40}, {47, 1}, {0, 13, 0, 35},
    };
    for (const auto& pieces : cuts) {
        FirstChannelFilter filter;
        std::vector<std::uint8_t> got;
        std::size_t at = 0;
        for (const std::size_t piece : pieces) {
            const std::vector<std::uint8_t>& out = filter.Take(stream.data() + at, piece);
            got.insert(got.end(), out.begin(), out.end());
            at += piece;
        }
        EXPECT_EQ(got, left) << "pieces starting " << pieces.front() << ", " << pieces.size()
                             << " of them";
    }

    // A partial frame is forgotten by Reset: a new capture starts on a frame.
    FirstChannelFilter filter;
    filter.Take(stream.data(), 3);
    filter.Reset();
    EXPECT_EQ(filter.Take(stream.data() + 4, 4), std::vector<std::uint8_t>({4, 5}));
}

}  // namespace
