// One connection to the PulseAudio server (or PipeWire's PulseAudio service) for a
// sound system: a threaded main loop, the context, and the server's device lists.
// When the server goes away the lists empty and the connection is tried again
// every RetryMilliseconds for as long as it takes; when it answers, the lists fill
// again. Streams use the context of the moment.
#pragma once

#include <pulse/pulseaudio.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "audio/stream/stream_backend.h"

class PulseConnection {
  public:
    static constexpr int RetryMilliseconds = 500;

    PulseConnection();
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Holds the main loop's lock: every call into the server's objects, and every
    // member below marked "locked", needs it. Callbacks run with it held.
    class Lock {
      public:
        explicit Lock(PulseConnection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

      private:
        pa_threaded_mainloop* loop_;
    };

    // Locked: the context when it is connected and ready, otherwise null.
    pa_context* ReadyContext() const;
    // Locked: waits until `done` holds, checking it again each time a callback
    // signals the loop (see Signal), but no longer than `milliseconds`: a server
    // that does not answer must not hold up the caller. False when the time ran out.
    bool WaitUntil(const std::function<bool()>& done, int milliseconds);
    // Locked: wakes what waits in WaitUntil.
    void Signal();
    // Locked: calls `tick` after `milliseconds`, and again every time it returns
    // true. The returned event stays valid until CancelTimer or until `tick`
    // returns false (then it is freed at once).
    pa_time_event* StartTimer(int milliseconds, std::function<bool()> tick);
    // Locked: cancels the timer, if any, and clears the handle.
    void CancelTimer(pa_time_event*& event);

    // Waits, up to `limit`, until the server has listed at least one input and one
    // output, or the limit has passed.
    void WaitForDevices(std::chrono::milliseconds limit);
    std::vector<StreamDevice> Inputs() const;
    std::vector<StreamDevice> Outputs() const;
    std::optional<StreamDevice> DefaultInput() const;
    std::optional<StreamDevice> DefaultOutput() const;

  private:
    struct Lists {
        std::vector<StreamDevice> inputs;
        std::vector<StreamDevice> outputs;
        std::string defaultSource;
        std::string defaultSink;
    };
    struct Refresh;

    void Connect();
    void DropContext();
    void OnState();
    void ScheduleReconnect();
    void StartRefresh();
    void Publish(Lists lists);
    void DropRefreshes();
    static std::optional<StreamDevice> Pick(const std::vector<StreamDevice>& devices,
                                            const std::string& preferred);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;  // locked
    bool ready_ = false;             // locked
    bool closing_ = false;           // locked
    bool reconnectPending_ = false;  // locked
    std::set<Refresh*> refreshes_;   // locked: readings awaiting answers

    mutable std::mutex listsMutex_;
    std::condition_variable listsChanged_;
    Lists lists_;  // under listsMutex_
};

// Bytes of `microseconds` of sound in the format, whole frames.
std::uint64_t BytesFor(std::uint64_t microseconds, const WAVEFORMATEX& format);
