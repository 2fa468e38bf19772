// The capture ring and the QIODevice the Qt backend's audio source writes into,
// without any audio server: bytes go in through RingWriter as a source would hand
// them over, and come out through the ring's position query, Lock and Unlock as
// the scope reads them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <numeric>
#include <utility>
#include <vector>

#include "audio/qt/qt_capture_worker.h"

namespace {

class RingWriterTest : public ::testing::Test {
  protected:
    // A ring of 8 mono frames (16 bytes) with a backlog of `backlog` bytes.
    void Make(bool looping, DWORD backlog = 64) {
        ring = std::make_shared<CaptureRing>(16, 2, backlog);
        writer = std::make_unique<RingWriter>(ring, [this] { ++fullCalls; });
        writer->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        ring->Start(looping);
    }
    // Hands over the stream's next `count` bytes; byte k of the stream has value k.
    void Deliver(int count) {
        std::vector<char> bytes(static_cast<std::size_t>(count));
        std::iota(bytes.begin(), bytes.end(), static_cast<char>(delivered));
        delivered += count;
        ASSERT_EQ(writer->write(bytes.data(), count), count);
    }
    DWORD Cursor(HRESULT expected = DS_OK) {
        DWORD cursor = 99;
        EXPECT_EQ(ring->Position(&cursor, nullptr), expected);
        return cursor;
    }
    std::vector<int> Bytes(const void* data, DWORD count) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        return {p, p + count};
    }
    std::vector<int> Everything() {
        void* audio1 = nullptr;
        DWORD bytes1 = 0;
        EXPECT_EQ(ring->Lock(0, 0, true, &audio1, &bytes1, nullptr, nullptr), DS_OK);
        std::vector<int> all = Bytes(audio1, bytes1);
        EXPECT_EQ(ring->Unlock(audio1, bytes1, nullptr, 0), DS_OK);
        return all;
    }
    // Reads as the scope does: from the last read position up to a fresh cursor.
    std::vector<int> ReadNew(HRESULT expectedLock = DS_OK) {
        const DWORD cursor = Cursor();
        const DWORD count = (cursor + 16 - readPos) % 16;
        std::vector<int> got;
        if (count > 0) {
            void* audio1 = nullptr;
            void* audio2 = nullptr;
            DWORD bytes1 = 0;
            DWORD bytes2 = 0;
            EXPECT_EQ(ring->Lock(readPos, count, false, &audio1, &bytes1, &audio2, &bytes2),
                      expectedLock);
            if (expectedLock == DS_OK) {
                got = Bytes(audio1, bytes1);
                const std::vector<int> second = Bytes(audio2, bytes2);
                got.insert(got.end(), second.begin(), second.end());
                EXPECT_EQ(ring->Unlock(audio1, bytes1, audio2, bytes2), DS_OK);
            } else {
                EXPECT_EQ(audio1, nullptr);
                EXPECT_EQ(audio2, nullptr);
            }
        }
        readPos = cursor;
        return got;
    }
    // The byte values from..to-1 of each range in turn, as the ring holds them.
    static std::vector<int> Stream(std::initializer_list<std::pair<int, int>> ranges) {
        std::size_t size = 0;
        for (const auto& [from, to] : ranges) size += static_cast<std::size_t>(to - from);
        std::vector<int> values(size);
        auto next = values.begin();
        for (const auto& [from, to] : ranges) {
            std::iota(next, next + (to - from), from);
            next += to - from;
        }
        return values;
    }
    static std::vector<int> Stream(int from, int to) { return Stream({{from, to}}); }

    std::shared_ptr<CaptureRing> ring;
    std::unique_ptr<RingWriter> writer;
    int fullCalls = 0;
    int delivered = 0;
    DWORD readPos = 0;
};

TEST_F(RingWriterTest, LoopingRingWrapsAndKeepsTheNewestBytes) {
    Make(true);
    Deliver(7);
    Deliver(7);
    Deliver(6);  // 20 bytes: 16..19 went round to the start
    EXPECT_EQ(Cursor(), 4u);
    const std::vector<int> expected = Stream({{16, 20}, {4, 16}});
    EXPECT_EQ(Everything(), expected);
    EXPECT_EQ(fullCalls, 0);
}

TEST_F(RingWriterTest, CursorCoversWholeFramesOfOddDeliveries) {
    Make(true);
    const struct {
        int bytes;
        DWORD cursor;
    } steps[] = {{3, 2}, {1, 4}, {5, 8}, {1, 10}, {7, 0}};
    for (const auto& step : steps) {
        Deliver(step.bytes);
        EXPECT_EQ(Cursor(), step.cursor) << "after " << delivered << " bytes";
    }
    std::vector<int> expected = Stream(0, 16);
    expected[0] = 16;  // the first byte of the next frame is in, not yet under the cursor
    EXPECT_EQ(Everything(), expected);
}

TEST_F(RingWriterTest, OnePassStopsAtTheEndOfTheRingOnce) {
    Make(false);
    Deliver(10);
    EXPECT_EQ(fullCalls, 0);
    EXPECT_TRUE(ring->Capturing());
    Deliver(11);  // 5 of these fit
    EXPECT_EQ(fullCalls, 1);
    EXPECT_FALSE(ring->Capturing());
    EXPECT_EQ(Cursor(), 16u);
    Deliver(4);  // after the end: dropped, no second call
    EXPECT_EQ(fullCalls, 1);
    EXPECT_EQ(Everything(), Stream(0, 16));
}

TEST_F(RingWriterTest, BurstLargerThanTheRingReachesAFollowingReaderInOrder) {
    Make(true);
    EXPECT_TRUE(ReadNew().empty());  // the reader asks before any sound came
    Deliver(40);                     // two and a half rings at once
    std::vector<int> read;
    for (int i = 0; i < 4; ++i) {
        const std::vector<int> got = ReadNew();
        EXPECT_LE(got.size(), 14u);  // never a whole ring: the cursor stays unambiguous
        read.insert(read.end(), got.begin(), got.end());
    }
    EXPECT_EQ(read, Stream(0, 40));
    Deliver(3);
    EXPECT_EQ(ReadNew(), Stream(40, 42));  // whole frames only
}

TEST_F(RingWriterTest, LockedBytesStayUntilTheUnlock) {
    Make(true);
    Deliver(8);
    void* audio1 = nullptr;
    DWORD bytes1 = 0;
    ASSERT_EQ(ring->Lock(0, 8, false, &audio1, &bytes1, nullptr, nullptr), DS_OK);
    Deliver(16);  // would go round over the locked bytes
    EXPECT_EQ(Bytes(audio1, bytes1), Stream(0, 8));
    EXPECT_EQ(Cursor(), 0u);  // 16 bytes in: the rest waits
    ASSERT_EQ(ring->Unlock(audio1, bytes1, nullptr, 0), DS_OK);
    EXPECT_EQ(Cursor(), 8u);  // all 24
    const std::vector<int> expected = Stream({{16, 24}, {8, 16}});
    EXPECT_EQ(Everything(), expected);
}

TEST_F(RingWriterTest, ReaderBehindMoreThanRingAndBacklogIsToldOnce) {
    Make(true, 8);
    ReadNew();
    Deliver(6);
    EXPECT_EQ(ReadNew(), Stream(0, 6));
    Deliver(30);  // 14 fit, 8 wait, 8 more are too many
    Cursor(DSERR_CAPTURELAPPED);
    Cursor(DS_OK);  // said once
    // The ring ran free: it holds the newest bytes, and reading goes on from there.
    EXPECT_EQ(Everything()[(36 - 1) % 16], 35);
    Deliver(4);
    readPos = 36 % 16;
    EXPECT_EQ(ReadNew(), Stream(36, 40));
}

TEST_F(RingWriterTest, LockOfBytesLostSinceTheCursorWasGivenFails) {
    Make(true, 4);
    ReadNew();
    Deliver(10);
    EXPECT_EQ(ReadNew(), Stream(0, 10));
    Deliver(4);
    const DWORD cursor = Cursor();
    ASSERT_EQ(cursor, 14u);
    Deliver(30);  // the reader has not taken 10..13 yet, and they go
    void* audio1 = nullptr;
    DWORD bytes1 = 0;
    EXPECT_EQ(ring->Lock(10, 4, false, &audio1, &bytes1, nullptr, nullptr), DSERR_CAPTURELAPPED);
    EXPECT_EQ(audio1, nullptr);
    EXPECT_EQ(bytes1, 0u);
    Cursor(DS_OK);  // already told
}

}  // namespace

namespace {

// A one-channel ring filled from a source opened with two channels: only the left
// samples go in, whatever the source's pieces, and the one-pass end comes when
// the ring holds its 8 left samples, not 8 frames' bytes of both channels.
TEST_F(RingWriterTest, FirstChannelOfTwoChannelDeliveriesFillsTheRing) {
    Make(false);
    writer->KeepFirstChannel(true);
    const struct {
        int bytes;
        DWORD cursor;
    } steps[] = {{3, 0}, {1, 2}, {9, 6}, {3, 8}, {12, 14}};
    for (const auto& step : steps) {
        Deliver(step.bytes);
        EXPECT_EQ(Cursor(), step.cursor) << "after " << delivered << " bytes";
    }
    EXPECT_EQ(fullCalls, 0);
    Deliver(4);
    EXPECT_EQ(fullCalls, 1);
    // Frame k's left sample is the stream's bytes 4k and 4k + 1.
    std::vector<int> expected;
    for (int k = 0; k < 8; ++k) {
        expected.push_back(4 * k);
        expected.push_back(4 * k + 1);
    }
    EXPECT_EQ(Everything(), expected);
}

}  // namespace
