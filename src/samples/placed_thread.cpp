#include "samples/placed_thread.h"

#include <sched.h>

#include <memory>
#include <system_error>
#include <utility>

namespace {

struct Start {
    std::function<void()> Work;
#if defined(__linux__)
    // The processors the creator may use, to be given back to the new thread.
    cpu_set_t Allowed{};
    bool Widen = false;
#endif
};

void* Run(void* opaque) {
    const std::unique_ptr<Start> start(static_cast<Start*>(opaque));
#if defined(__linux__)
    // Widening does not move a running thread: it stays where it was placed.
    if (start->Widen) pthread_setaffinity_np(pthread_self(), sizeof(cpu_set_t), &start->Allowed);
#endif
    start->Work();
    return nullptr;
}

}  // namespace

PlacedThread::PlacedThread(std::function<void()> work) {
    auto start = std::make_unique<Start>();
    start->Work = std::move(work);
    pthread_attr_t attributes;
    if (const int error = pthread_attr_init(&attributes); error != 0) {
        throw std::system_error(error, std::generic_category(), "cannot start a thread");
    }
#if defined(__linux__)
    const int here = sched_getcpu();
    if (here >= 0 && sched_getaffinity(0, sizeof(cpu_set_t), &start->Allowed) == 0) {
        cpu_set_t elsewhere = start->Allowed;
        CPU_CLR(here, &elsewhere);
        // With no other processor the thread starts here, as any thread would.
        start->Widen = CPU_COUNT(&elsewhere) > 0 &&
                       pthread_attr_setaffinity_np(&attributes, sizeof(cpu_set_t), &elsewhere) == 0;
    }
#endif
    int error = pthread_create(&thread_, &attributes, Run, start.get());
    pthread_attr_destroy(&attributes);
#if defined(__linux__)
    if (error != 0 && start->Widen) {
        // The placement was refused (the processors changed meanwhile): anywhere.
        start->Widen = false;
        error = pthread_create(&thread_, nullptr, Run, start.get());
    }
#endif
    if (error != 0) throw std::system_error(error, std::generic_category(), "cannot start a thread");
    start.release();
    running_ = true;
}

PlacedThread::~PlacedThread() {
    if (running_) Join();
}

PlacedThread::PlacedThread(PlacedThread&& other) noexcept
    : thread_(other.thread_), running_(std::exchange(other.running_, false)) {}

PlacedThread& PlacedThread::operator=(PlacedThread&& other) noexcept {
    if (this != &other) {
        if (running_) Join();
        thread_ = other.thread_;
        running_ = std::exchange(other.running_, false);
    }
    return *this;
}

void PlacedThread::Join() {
    if (!running_) return;
    pthread_join(thread_, nullptr);
    running_ = false;
}
