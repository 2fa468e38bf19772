#include "wav/mapped_sound.h"

#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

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
    // Read ahead of the passes, which go from the start to the end.
    ::madvise(base_, mappedBytes_, MADV_SEQUENTIAL);
    ::madvise(base_, mappedBytes_, MADV_WILLNEED);
}

MappedSound::~MappedSound() {
    if (base_ != nullptr) ::munmap(base_, mappedBytes_);
}

std::span<const std::uint8_t> MappedSound::Bytes() const {
    if (base_ == nullptr) return {};
    return {static_cast<const std::uint8_t*>(base_) + lead_, bytes_};
}

bool RunGuardedAgainstCutFile(const std::function<void()>& pass) {
    struct sigaction guard {};
    guard.sa_handler = OnBusError;
    sigemptyset(&guard.sa_mask);
    struct sigaction previous {};
    if (::sigaction(SIGBUS, &guard, &previous) != 0) return false;
    sigjmp_buf back;
    volatile bool finished = false;
    sigjmp_buf* const outer = cutFileReturn;
    if (sigsetjmp(back, 1) == 0) {
        cutFileReturn = &back;
        pass();
        finished = true;
    }
    cutFileReturn = outer;
    ::sigaction(SIGBUS, &previous, nullptr);
    return finished;
}
