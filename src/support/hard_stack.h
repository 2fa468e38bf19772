// A stack of fixed capacity whose entries are private copies of fixed-size
// records. It never grows: a push onto a full stack and a pop from an empty one
// are refused and reported through the owner's error latch. Every record held
// is counted in the owner's AllocatedBytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class ErrorReporting;

class StackClass {
  public:
    StackClass() = default;
    StackClass(const StackClass&) = delete;
    StackClass& operator=(const StackClass&) = delete;

    // Fresh, empty slot array for capacity records; capacity <= 0 makes a stack
    // that is full from the start.
    void Init(std::int32_t capacity);
    // Frees the slot array. The records must have been released by the user.
    void Done();

    std::int32_t Count() const { return count_; }
    std::int32_t Capacity() const { return capacity_; }
    std::int32_t SlotBytes() const { return slotBytes_; }
    bool Full() const { return full_; }
    bool Empty() const { return empty_; }

  protected:
    using Record = std::unique_ptr<std::byte[]>;

    std::int32_t count_ = 0;
    std::int32_t capacity_ = 0;
    std::int32_t slotBytes_ = 0;
    std::unique_ptr<Record[]> items_;
    // Before Init there are no slots: pushes and pops are refused.
    bool full_ = true;
    bool empty_ = true;
};

class HardStack : public StackClass {
  public:
    // Refusals are latched in, and held bytes counted by, errors, which must
    // outlive the stack.
    explicit HardStack(ErrorReporting& errors) : errors_(errors) {}
    ~HardStack();

    // Records held before are released first, so the byte count stays right.
    void Init(std::int32_t capacity, std::int32_t recordSize);
    // Copies RecordSize bytes of record onto the top; a shorter record is padded
    // with zero bytes.
    void Push(std::span<const std::byte> record);
    // Removes the top record, copying it into record first when copyOut is set
    // (at most record.size() bytes).
    void Pop(std::span<std::byte> record, bool copyOut);
    void Pop() { Pop({}, false); }
    // Pops until empty, discarding the records.
    void Clear();
    void Done();

    // Address of record index (0 = oldest); null outside 0 .. Count - 1.
    const std::byte* ItemPtr(std::int32_t index) const;
    // Copies record index into record when 0 <= index < Count; otherwise does nothing.
    void ReadItem(std::int32_t index, std::span<std::byte> record) const;
    // Makes this stack a copy of source: same capacity, record size and records.
    void AssignFrom(const HardStack& source);

    std::int32_t RecordSize() const { return recordSize_; }

  private:
    ErrorReporting& errors_;
    std::int32_t recordSize_ = 0;
};
