#include "wav/mapped_sound.h"

#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <vector>

#include "samples/placed_thread.h"

namespace {

// Where a stopped read returns to; set only while a guarded pass runs.
thread_local sigjmp_buf* cutFileReturn = nullptr;

void OnBusError(int signal) {
    if (cutFileReturn != nullptr) siglongjmp(*cutFileReturn, 1);
    // Not a read of ours: the usual end.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

void ReadAhead(const std::filesystem::path& path, std::uint64_t bytes) {
    // Not blocking: opening a named pipe would otherwise wait for a writer.
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0) return;
    struct stat status {};
    if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode)) {
        const auto length = static_cast<off_t>(std::min<std::uint64_t>(bytes, status.st_size));
        ::posix_fadvise(file, 0, length, POSIX_FADV_WILLNEED);
    }
    ::close(file);
}

MappedSound::MappedSound(const std::filesystem::path& path, std::uint64_t offset,
                         std::size_t bytes)
    : bytes_(bytes) {
    if (bytes == 0) return;
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return;
    const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    const std::uint64_t start = offset - offset % page;
    lead_ = static_cast<std::size_t>(offset - start);
    mappedBytes_ = lead_ + bytes;
    void* base = ::mmap(nullptr, mappedBytes_, PROT_READ, MAP_PRIVATE, file,
                        static_cast<off_t>(start));
    ::close(file);
    if (base == MAP_FAILED) return;
    base_ = base;
    // Ask for the whole file at once, ahead of the passes. (Adding MADV_SEQUENTIAL
    // made a cold file's pages arrive about half as fast.)
    ::madvise(base_, mappedBytes_, MADV_WILLNEED);
}

MappedSound::~MappedSound() {
    if (base_ != nullptr) ::munmap(base_, mappedBytes_);
}

std::span<const std::uint8_t> MappedSound::Bytes() const {
    if (base_ == nullptr) return {};
    return {static_cast<const std::uint8_t*>(base_) + lead_, bytes_};
}

void ReleaseMappedPages(std::span<const std::byte> bytes) {
    if constexpr (std::endian::native != std::endian::little) return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(bytes.data());
    const std::uintptr_t begin = (first + page - 1) / page * page;
    const std::uintptr_t end = (first + bytes.size()) / page * page;
    // The pages are the file's and were only read: dropping them loses nothing.
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

namespace {

// Runs `pass` on this thread; false when a read of it was stopped. The handler
// must be in place.
bool GuardedOnThisThread(const std::function<void()>& pass) {
    sigjmp_buf back;
    volatile bool finished = false;
    sigjmp_buf* const outer = cutFileReturn;
    if (sigsetjmp(back, 1) == 0) {
        cutFileReturn = &back;
        pass();
        finished = true;
    }
    cutFileReturn = outer;
    return finished;
}

// The handler of stopped reads stays in place while any guarded run is under way,
// on any thread: the first to start puts it there, the last to end puts back what
// was there before. (Each run putting back what it found would leave a run that
// started later and ends later unguarded.)
struct ReadGuard {
    std::mutex lock;
    int runs = 0;
    struct sigaction previous {};
};

ReadGuard& Guard() {
    static ReadGuard guard;
    return guard;
}

// Runs `run` with the handler of stopped reads in place.
template <typename Run>
bool WithReadsGuarded(const Run& run) {
    ReadGuard& shared = Guard();
    {
        const std::lock_guard lock(shared.lock);
        if (shared.runs == 0) {
            struct sigaction guard {};
            guard.sa_handler = OnBusError;
            sigemptyset(&guard.sa_mask);
            if (::sigaction(SIGBUS, &guard, &shared.previous) != 0) return false;
        }
        ++shared.runs;
    }
    const bool finished = run();
    const std::lock_guard lock(shared.lock);
    if (--shared.runs == 0) ::sigaction(SIGBUS, &shared.previous, nullptr);
    return finished;
}

}  // namespace

bool RunGuardedAgainstCutFile(const std::function<void()>& pass) {
    return WithReadsGuarded([&pass] { return GuardedOnThisThread(pass); });
}

bool RunGuardedOnThreads(std::span<const std::function<void()>> tasks) {
    return WithReadsGuarded([tasks] {
        // One flag a task, written by its own thread only.
        std::vector<char> finished(tasks.size(), 0);
        // Each started beside this one, not queued behind it on its processor.
        std::vector<PlacedThread> threads;
        for (std::size_t i = 1; i < tasks.size(); ++i) {
            const auto task = [&finished, tasks, i] { finished[i] = GuardedOnThisThread(tasks[i]); };
            try {
                threads.emplace_back(task);
            } catch (const std::system_error&) {
                // No thread to be had: this one does the task.
                task();
            }
        }
        if (!tasks.empty()) finished[0] = GuardedOnThisThread(tasks[0]);
        for (PlacedThread& thread : threads) thread.Join();
        return std::all_of(finished.begin(), finished.end(), [](char done) { return done != 0; });
    });
}
