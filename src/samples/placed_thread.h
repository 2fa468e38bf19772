// A thread started on a processor other than its creator's.
//
// Linux puts a new thread on the processor of the thread that creates it. There the
// new thread takes the processor from its creator, or waits behind it, and another
// processor that sleeps can take one of them only at a scheduler tick (1 to 4 ms
// later): a short job that starts threads runs on one processor for its first
// milliseconds. Placed on another of the processors the process may use, the new
// thread runs beside its creator from its first instruction. It then widens its own
// set back to all of them, so the system moves it as it moves any other.
#pragma once

#include <functional>

#include <pthread.h>

class PlacedThread {
  public:
    PlacedThread() = default;
    // Starts `work` (which must not throw) on a thread of its own; throws
    // std::system_error when no thread can be had.
    explicit PlacedThread(std::function<void()> work);
    // Joins a thread that was not joined, as std::jthread does.
    ~PlacedThread();
    PlacedThread(PlacedThread&& other) noexcept;
    PlacedThread& operator=(PlacedThread&& other) noexcept;
    PlacedThread(const PlacedThread&) = delete;
    PlacedThread& operator=(const PlacedThread&) = delete;

    bool Joinable() const { return running_; }
    void Join();

  private:
    pthread_t thread_{};
    bool running_ = false;
};
