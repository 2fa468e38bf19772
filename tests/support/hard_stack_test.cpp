/*
 * Checks a bounded stack of fixed-size records that keeps private copies of what is pushed. The
 * stack and the tests share one ErrorReporting: refused pushes and pops latch a text there, and
 * the size of each held record is added to AllocatedBytes and taken off on release. Init sets
 * capacity and record size before the first push. Most checks therefore compare the byte count
 * before and after an operation, along with the records themselves.
 */
#include "support/hard_stack.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "support/error_reporting.h"

namespace {

using Record8 = std::array<std::byte, 8>;

// Fills the rest with zeros and cuts at 8 bytes. A text of 8 characters such as BBBBBBBB therefore
// has no terminating zero.
Record8 MakeRecord(const char* text) {
    Record8 record{};
    std::memcpy(record.data(), text, std::min<std::size_t>(std::strlen(text), record.size()));
    return record;
}

// The length search stops at the record size, because a completely filled record contains no zero
// to stop at.
std::string Text(const Record8& record) {
    return std::string(reinterpret_cast<const char*>(record.data()),
                       strnlen(reinterpret_cast<const char*>(record.data()), record.size()));
}

class HardStackTest : public testing::Test {
  protected:
    ErrorReporting errors;
    // Declared after errors, so it is destroyed first and can still take its records off the byte
    // count.
    HardStack stack{errors};
    const Record8 a = MakeRecord("AAAA");
    const Record8 b = MakeRecord("BBBBBBBB");
    const Record8 c = MakeRecord("C");
};

TEST_F(HardStackTest, ThirdPushOnCapacityTwoIsRefusedAndLatched) {
    stack.Init(2, 8);
    const auto before = errors.AllocatedBytes;
    stack.Push(a);
    EXPECT_FALSE(stack.Full());
    stack.Push(b);
    EXPECT_TRUE(stack.Full());
    EXPECT_FALSE(errors.ErrorLatched());

    stack.Push(c);
    EXPECT_EQ(stack.Count(), 2);
    EXPECT_TRUE(errors.ErrorLatched());
    EXPECT_EQ(errors.LatchedError(), "Wk Hard stack over");
    // Only the two accepted records count: 2 * 8 = 16, not 24.
    EXPECT_EQ(errors.AllocatedBytes, before + 16);
    Record8 top{};
    stack.ReadItem(1, top);
    EXPECT_EQ(Text(top), "BBBBBBBB");
}

TEST_F(HardStackTest, PopOfFreshStackIsRefusedAndLeavesRecordAlone) {
    stack.Init(2, 8);
    Record8 record = MakeRecord("keep");
    stack.Pop(record, true);
    EXPECT_EQ(errors.LatchedError(), "Wk Hard Stack under zero");
    EXPECT_EQ(stack.Count(), 0);
    EXPECT_TRUE(stack.Empty());
    // A refused pop must not write to the caller's record.
    EXPECT_EQ(Text(record), "keep");
}

TEST_F(HardStackTest, PopReturnsNewestAndReadItemStaysInRange) {
    stack.Init(4, 8);
    stack.Push(a);
    stack.Push(b);
    Record8 record{};
    stack.Pop(record, true);
    EXPECT_EQ(Text(record), "BBBBBBBB");
    EXPECT_EQ(stack.Count(), 1);
    EXPECT_FALSE(stack.Empty());

    stack.ReadItem(0, record);
    EXPECT_EQ(Text(record), "AAAA");
    // After the pop one record is left, so index 1 is outside although the capacity is 4. The
    // limit is the count, not the capacity.
    for (const int outside : {1, -1, 4}) {
        Record8 untouched = MakeRecord("same");
        stack.ReadItem(outside, untouched);
        EXPECT_EQ(Text(untouched), "same") << outside;
        EXPECT_EQ(stack.ItemPtr(outside), nullptr) << outside;
    }
    // Reading outside the range is silent, unlike a refused push or pop.
    EXPECT_FALSE(errors.ErrorLatched());
}

TEST_F(HardStackTest, AssignFromCopiesRecordsInOrder) {
    stack.Init(5, 8);
    for (const auto& record : {a, b, c}) stack.Push(record);
    const auto before = errors.AllocatedBytes;

    HardStack copy(errors);
    copy.Init(1, 4);
    copy.Push(a);  // held before the copy: released, not counted twice
    // Takes over capacity and record size from the source as well, replacing the 1 and 4 set
    // before.
    copy.AssignFrom(stack);
    EXPECT_EQ(copy.Capacity(), 5);
    EXPECT_EQ(copy.RecordSize(), 8);
    ASSERT_EQ(copy.Count(), 3);
    const std::array<const char*, 3> expected{"AAAA", "BBBBBBBB", "C"};
    for (int i = 0; i < 3; ++i) {
        Record8 record{};
        copy.ReadItem(i, record);
        EXPECT_EQ(Text(record), expected[i]);
        EXPECT_NE(copy.ItemPtr(i), stack.ItemPtr(i)) << "records are private copies";
    }
    // The count before the copy holds the 24 bytes of the source. The copy adds another 3 * 8, and
    // its earlier record has been taken off.
    EXPECT_EQ(errors.AllocatedBytes, before + 3 * 8);
    EXPECT_EQ(stack.Count(), 3);
    EXPECT_FALSE(errors.ErrorLatched());
}

TEST_F(HardStackTest, ClearAndDoneReleaseEveryRecord) {
    const auto start = errors.AllocatedBytes;
    stack.Init(4, 8);
    for (const auto& record : {a, b, c}) stack.Push(record);
    EXPECT_EQ(errors.AllocatedBytes, start + 24);

    // Clear releases the records but keeps capacity and record size, so the next push works
    // without another Init. Done sets both to 0.
    stack.Clear();
    EXPECT_EQ(errors.AllocatedBytes, start);
    EXPECT_TRUE(stack.Empty());
    EXPECT_FALSE(stack.Full());
    EXPECT_FALSE(errors.ErrorLatched());

    stack.Push(a);
    stack.Done();
    EXPECT_EQ(errors.AllocatedBytes, start);
    EXPECT_EQ(stack.Capacity(), 0);
    EXPECT_EQ(stack.RecordSize(), 0);
    EXPECT_EQ(stack.Count(), 0);

    {
        HardStack dropped(errors);
        dropped.Init(2, 100);
        dropped.Push(a);  // shorter than the record: the rest is zero-filled
        EXPECT_EQ(errors.AllocatedBytes, start + 100);
        EXPECT_EQ(dropped.ItemPtr(0)[99], std::byte{0});
    }
    // Leaving the block without Clear or Done releases the record too, so the destructor must do
    // it.
    EXPECT_EQ(errors.AllocatedBytes, start);
}

TEST_F(HardStackTest, StackWithoutRoomRefusesEveryPush) {
    struct Case {
        const char* name;
        int capacity;  // < 0: never initialised
    };
    // A capacity of zero or less leaves a stack that is full and empty at once, so both push and
    // pop are refused.
    for (const Case& test :
         {Case{"capacity 0", 0}, Case{"capacity -3", -3}, Case{"not initialised", -100}}) {
        SCOPED_TRACE(test.name);
        errors.ResetErrors();
        HardStack tight(errors);
        // -100 only marks the case that skips Init. -3 is really passed on.
        if (test.capacity > -100) tight.Init(test.capacity, 8);
        EXPECT_TRUE(tight.Full());
        const auto before = errors.AllocatedBytes;
        tight.Push(a);
        EXPECT_EQ(tight.Count(), 0);
        EXPECT_EQ(errors.LatchedError(), "Wk Hard stack over");
        EXPECT_EQ(errors.AllocatedBytes, before);
        // The latch keeps its first text, so the message for the pop would be lost without this
        // reset.
        errors.ResetErrors();
        tight.Pop();
        EXPECT_EQ(errors.LatchedError(), "Wk Hard Stack under zero");
    }
}

}  // namespace
