// Memory that a play stream's caller lends to the audio thread until it stops the
// stream (see PlayStream::Queue). The audio thread reads it under the loan's lock;
// the stream withdraws the loan before the memory may go. Withdrawing waits for a
// read in progress (one copy of a delivery, never a wait on the server) and turns
// every later read away, so a job that reaches the memory late, after its caller
// gave up on it, reads nothing.
#pragma once

#include <mutex>

class PlayLoan {
  public:
    void Withdraw() {
        std::lock_guard lock(mutex_);
        withdrawn_ = true;
    }
    // Runs `read` under the loan unless it has been withdrawn; whether it ran.
    template <class Read>
    bool ReadIf(Read&& read) {
        std::lock_guard lock(mutex_);
        if (withdrawn_) {
            return false;
        }
        read();
        return true;
    }

  private:
    std::mutex mutex_;
    bool withdrawn_ = false;
};
