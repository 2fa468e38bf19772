// The stall watchdog and the play clock of the server backends, on a clock the
// test steps: no server, no thread, every figure exact.
#include "audio/stream/stream_clock.h"

#include <gtest/gtest.h>

#include "audio/stream/stream_backend.h"

namespace {

using std::chrono::milliseconds;

class SteppedClock {
  public:
    StreamClock Clock() {
        return [this] { return now_; };
    }
    void Advance(milliseconds step) { now_ += step; }

  private:
    StreamTime now_{};
};

constexpr milliseconds Stall{StreamStallMilliseconds};

TEST(CaptureWatchTest, StallsOnlyAfterTheStallTimeWithoutNewSound) {
    SteppedClock time;
    CaptureWatch watch(time.Clock());
    watch.Start(100);
    time.Advance(Stall);
    EXPECT_FALSE(watch.Stalled(100)) << "exactly the stall time is not yet a stall";
    time.Advance(milliseconds(1));
    EXPECT_TRUE(watch.Stalled(100));

    // New sound counts from the look that sees it.
    EXPECT_FALSE(watch.Stalled(164));
    time.Advance(Stall);
    EXPECT_FALSE(watch.Stalled(164));
    time.Advance(milliseconds(1));
    EXPECT_TRUE(watch.Stalled(164));

    // A new start forgets the old stretch.
    watch.Start(0);
    EXPECT_FALSE(watch.Stalled(0));
}

// 1000 frames a second of 2 bytes: a millisecond is 2 bytes.
class PlayClockTest : public ::testing::Test {
  protected:
    SteppedClock time;
    PlayClock clock{1000, 2, time.Clock()};
};

TEST_F(PlayClockTest, CursorIsTheServerCountHeldToTheTimeAndTheQueue) {
    clock.Open();
    clock.Queue(1000);  // half a second
    time.Advance(milliseconds(100));
    const struct {
        std::optional<std::uint64_t> server;
        std::uint64_t cursor;
    } polls[] = {
        {400, 200},           // the server says more than 100 ms could have played
        {150, 150},           // the server's own count
        {std::nullopt, 150},  // no reading: the last cursor stays
    };
    for (const auto& poll : polls) {
        EXPECT_EQ(clock.Cursor(poll.server), poll.cursor);
    }
    time.Advance(milliseconds(900));
    EXPECT_EQ(clock.Cursor(5000), 1000u) << "never past what was queued";
}

TEST_F(PlayClockTest, StallsWhenTheServerCountStandsStillWithSoundLeft) {
    clock.Open();
    clock.Queue(10000);
    time.Advance(milliseconds(10));
    clock.Cursor(20);
    time.Advance(Stall);
    clock.Cursor(20);
    EXPECT_FALSE(clock.Stalled());
    time.Advance(milliseconds(1));
    clock.Cursor(std::nullopt);
    EXPECT_TRUE(clock.Stalled());

    // Everything played: standing still is the end, not a stall.
    clock.Cursor(10000);
    time.Advance(Stall * 2);
    EXPECT_FALSE(clock.Stalled());
}

TEST_F(PlayClockTest, EndsAfterTheQueuedSoundAndTheServerBuffer) {
    clock.SetServerBuffer(milliseconds(250));
    clock.Open();
    clock.Queue(200);  // 100 ms
    time.Advance(milliseconds(300));
    clock.Queue(200);  // queued after the first ended: 100 ms from now, at 400 ms
    time.Advance(milliseconds(100 + 250 + 50));
    EXPECT_FALSE(clock.PastEnd(milliseconds(50)));
    time.Advance(milliseconds(1));
    EXPECT_TRUE(clock.PastEnd(milliseconds(50)));
    EXPECT_FALSE(clock.Overdue());
    time.Advance(PlayClock::Overtime);
    EXPECT_TRUE(clock.Overdue());
}

}  // namespace
