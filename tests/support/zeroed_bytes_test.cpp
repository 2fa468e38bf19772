#include "support/zeroed_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

// The impossible size below must come back as an empty block under AddressSanitizer
// too, which otherwise stops the program on a request it cannot serve.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

namespace {

// Small blocks come from calloc, large ones from a mapping of their own; either kind
// is zero throughout, writable to its last byte, and handed over whole by a move.
TEST(ZeroedBytesTest, EverySizeIsZeroedWritableAndMovable) {
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{4096}, (std::size_t{8} << 20) - 1,
          std::size_t{8} << 20, (std::size_t{8} << 20) + 1, std::size_t{26'460'000}}) {
        const std::string what = "size " + std::to_string(size);
        ZeroedBytes block(size);
        ASSERT_TRUE(block) << what;
        ASSERT_EQ(block.size(), size) << what;
        EXPECT_TRUE(std::all_of(block.data(), block.data() + size, [](auto b) { return b == 0; }))
            << what;
        std::fill_n(block.data(), size, std::uint8_t{0xA5});
        ZeroedBytes moved = std::move(block);
        EXPECT_FALSE(block) << what;
        ASSERT_EQ(moved.size(), size) << what;
        if (size > 0) {
            EXPECT_EQ(moved.data()[size - 1], 0xA5) << what;
        }
    }
}

TEST(ZeroedBytesTest, ImpossibleSizeGivesAnEmptyBlock) {
    const ZeroedBytes block(~std::size_t{0} - 4096);
    EXPECT_FALSE(block);
    EXPECT_EQ(block.size(), 0u);
}

}  // namespace
