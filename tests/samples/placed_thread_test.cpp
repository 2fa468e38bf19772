#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <utility>
#include <vector>

#include "samples/placed_thread.h"

namespace {

// The processors the calling thread may run on.
cpu_set_t AllowedHere() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    EXPECT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    return allowed;
}

// The creator's processors as seen from the started thread, and where it started.
struct SeenFromTheThread {
    cpu_set_t Allowed{};
    int Processor = -1;
};

SeenFromTheThread StartAndLook() {
    SeenFromTheThread seen;
    PlacedThread thread([&seen] {
        seen.Processor = sched_getcpu();
        seen.Allowed = AllowedHere();
    });
    thread.Join();
    return seen;
}

}  // namespace

// The thread is placed elsewhere only to start: once running it may use every
// processor its creator may, or the system could never move it back.
TEST(PlacedThread, RunsItsWorkAndEndsFreeToRunAnywhereItsCreatorMay) {
    const cpu_set_t creator = AllowedHere();
    const SeenFromTheThread seen = StartAndLook();
    EXPECT_TRUE(CPU_EQUAL(&seen.Allowed, &creator));
    EXPECT_TRUE(CPU_ISSET(seen.Processor, &creator));
}

// A creator held to one processor (by taskset or a container) starts its threads
// on that processor and leaves them there: no processor it may not use is taken.
TEST(PlacedThread, CreatorOnOneProcessorKeepsItsThreadsThere) {
    const cpu_set_t before = AllowedHere();
    const int here = sched_getcpu();
    ASSERT_GE(here, 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(here, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    const SeenFromTheThread seen = StartAndLook();
    ASSERT_EQ(sched_setaffinity(0, sizeof(before), &before), 0);
    EXPECT_EQ(seen.Processor, here);
    EXPECT_TRUE(CPU_EQUAL(&seen.Allowed, &one));
}

// Threads kept in a vector move as it grows; each is joined once, by Join or when
// it goes, and a moved-from or default one has nothing to join.
TEST(PlacedThread, MovedAndDestroyedThreadsAreEachJoinedOnce) {
    std::atomic<int> ran{0};
    {
        std::vector<PlacedThread> threads;
        for (int i = 0; i < 6; ++i) threads.emplace_back([&ran] { ++ran; });
        threads.front().Join();
        EXPECT_FALSE(threads.front().Joinable());
        PlacedThread moved = std::move(threads.back());
        EXPECT_FALSE(threads.back().Joinable());
        EXPECT_TRUE(moved.Joinable());
        PlacedThread none;
        EXPECT_FALSE(none.Joinable());
        none = std::move(moved);
        EXPECT_TRUE(none.Joinable());
    }
    EXPECT_EQ(ran.load(), 6);
}
