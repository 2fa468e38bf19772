// The sound of a file read where it lies: the file's pages mapped into memory, so
// a measurement that passes over the sound twice reads it from the disk once and
// copies nothing. A file cut short by another program while it is mapped does not
// end the program: the pass is abandoned and the caller is told.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

// Asks the system to start reading the first `bytes` of a regular file, for a
// read to come, and returns at once; anything else (a missing file, a directory,
// a named pipe) is let be.
void ReadAhead(const std::filesystem::path& path, std::uint64_t bytes);

class MappedSound {
  public:
    // Maps `bytes` bytes of `path` from `offset`; Mapped() says whether it could.
    MappedSound(const std::filesystem::path& path, std::uint64_t offset, std::size_t bytes);
    ~MappedSound();
    MappedSound(const MappedSound&) = delete;
    MappedSound& operator=(const MappedSound&) = delete;

    bool Mapped() const { return base_ != nullptr || bytes_ == 0; }
    std::span<const std::uint8_t> Bytes() const;

  private:
    void* base_ = nullptr;
    std::size_t mappedBytes_ = 0;
    std::size_t lead_ = 0;  // from the page boundary mapped to the offset asked for
    std::size_t bytes_ = 0;
};

// Lets the pages wholly inside `bytes`, a part of the sound that ReadWavFileMapped
// gives, go from this process's memory: a later read maps them again from the file
// (from the page cache, as a rule), so a pass over a long file holds only the pages
// it has in hand. On a host that is not little-endian that sound is in ordinary
// memory, and nothing is let go.
void ReleaseMappedPages(std::span<const std::byte> bytes);

// Runs `pass`, which reads mapped memory; false when the file behind it was cut
// short under it (the read of a page beyond the new end was stopped, and `pass`
// did not finish). `pass` must hold no object with a destructor of its own on its
// stack frames: they are left without unwinding when the read is stopped.
bool RunGuardedAgainstCutFile(const std::function<void()>& pass);

// Runs the tasks at the same time, the first on this thread and each other on a
// thread of its own, each guarded so; false when a read of any of them was stopped
// (all of them have ended when it returns).
bool RunGuardedOnThreads(std::span<const std::function<void()>> tasks);
