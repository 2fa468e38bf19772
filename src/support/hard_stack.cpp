/*
 * Holds fixed-size records, each in a heap block of its own, in a slot array that Init allocates.
 * Push and Pop change the count, the two flags and the owner's byte total together. Clear, Done
 * and AssignFrom add or release records only through them, so the total stays in step.
 */
#include "support/hard_stack.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "support/error_reporting.h"

void StackClass::Init(std::int32_t capacity) {
    full_ = capacity <= 0;
    empty_ = true;
    capacity_ = capacity;
    count_ = 0;
    const std::int32_t slots = std::max<std::int32_t>(capacity, 0);
    slotBytes_ = slots * static_cast<std::int32_t>(sizeof(void*));
    items_ = std::make_unique<Record[]>(static_cast<std::size_t>(slots));
}

void StackClass::Done() {
    items_.reset();
    full_ = false;
    empty_ = true;
    capacity_ = 0;
    count_ = 0;
    slotBytes_ = 0;
}

HardStack::~HardStack() {
    Done();
}

void HardStack::Init(std::int32_t capacity, std::int32_t recordSize) {
    // Must come before recordSize_ changes: Pop subtracts the current size from AllocatedBytes, so
    // old records popped with the new size would leave the total wrong.
    Clear();
    StackClass::Init(capacity);
    recordSize_ = std::max<std::int32_t>(recordSize, 0);
}

void HardStack::Push(std::span<const std::byte> record) {
    if (full_) {
        errors_.LatchError("Wk Hard stack over");
        return;
    }
    const auto size = static_cast<std::size_t>(recordSize_);
    // make_unique zeroes the block: with a recordSize_ of 8 and a 5-byte record, the last 3 bytes
    // stay zero.
    Record block = std::make_unique<std::byte[]>(size);
    const std::size_t copied = std::min(size, record.size());
    if (copied > 0) std::memcpy(block.get(), record.data(), copied);
    items_[static_cast<std::size_t>(count_)] = std::move(block);
    errors_.AllocatedBytes += recordSize_;
    ++count_;
    full_ = count_ >= capacity_;
    empty_ = false;
}

void HardStack::Pop(std::span<std::byte> record, bool copyOut) {
    if (empty_) {
        errors_.LatchError("Wk Hard Stack under zero");
        return;
    }
    // Lowered first, so that count_ is the index of the top record: with 3 records held, slot 2 is
    // released.
    --count_;
    Record& slot = items_[static_cast<std::size_t>(count_)];
    if (copyOut) {
        const std::size_t copied = std::min(static_cast<std::size_t>(recordSize_), record.size());
        if (copied > 0) std::memcpy(record.data(), slot.get(), copied);
    }
    slot.reset();
    errors_.AllocatedBytes -= recordSize_;
    empty_ = count_ == 0;
    full_ = false;
}

void HardStack::Clear() {
    while (!empty_ && count_ > 0) Pop();
}

void HardStack::Done() {
    Clear();
    // Sets count_ to zero, so the records have to be popped before it.
    StackClass::Done();
    recordSize_ = 0;
}

const std::byte* HardStack::ItemPtr(std::int32_t index) const {
    if (index < 0 || index >= count_) return nullptr;
    return items_[static_cast<std::size_t>(index)].get();
}

void HardStack::ReadItem(std::int32_t index, std::span<std::byte> record) const {
    const std::byte* item = ItemPtr(index);
    if (item == nullptr) return;
    const std::size_t copied = std::min(static_cast<std::size_t>(recordSize_), record.size());
    if (copied > 0) std::memcpy(record.data(), item, copied);
}

void HardStack::AssignFrom(const HardStack& source) {
    // Init would empty the source if both were the same stack.
    if (&source == this) return;
    Init(source.Capacity(), source.RecordSize());
    if (source.Count() <= 0) return;
    std::vector<std::byte> buffer(static_cast<std::size_t>(recordSize_));
    for (std::int32_t i = 0; i < source.Count(); ++i) {
        source.ReadItem(i, buffer);
        // Pushing from index 0 upwards gives every record the index it has in source.
        Push(buffer);
    }
}
