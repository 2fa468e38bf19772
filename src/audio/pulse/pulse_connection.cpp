/*
 * Keeps a PulseAudio context going on its own loop thread and holds the latest device lists.
 * Connect starts a context; OnState, once it is ready, subscribes to changes and calls
 * StartRefresh, whose answers gather in a Refresh until Publish swaps them in. A lost context
 * empties the lists, and a timer builds a new one. The loop's lock guards the context, timers and
 * refreshes, while listsMutex_ guards only the lists. Code holding the loop's lock may take
 * listsMutex_, but nothing here does the reverse, which rules out a deadlock between them.
 */
#include "audio/pulse/pulse_connection.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

constexpr const char* ClientName = "Oscilloscope";

// A repeating timer on the main loop: the callback's data.
struct Timer {
    pa_mainloop_api* api;
    pa_time_event* event = nullptr;
    int milliseconds;
    std::function<bool()> tick;
};

timeval After(int milliseconds) {
    timeval when{};
    pa_gettimeofday(&when);
    pa_timeval_add(&when, static_cast<pa_usec_t>(milliseconds) * PA_USEC_PER_MSEC);
    return when;
}

// Runs in the loop's thread. The next tick is timed from the end of this one, so a slow tick
// delays those after it instead of letting them pile up.
void OnTimer(pa_mainloop_api*, pa_time_event* event, const timeval*, void* data) {
    auto* timer = static_cast<Timer*>(data);
    if (timer->tick()) {
        const timeval next = After(timer->milliseconds);
        timer->api->time_restart(event, &next);
        return;
    }
    timer->api->time_free(event);
}

// The event's destroy callback, so the Timer is deleted whether a tick, CancelTimer or the freeing
// of the loop ends the event.
void DeleteTimer(pa_mainloop_api*, pa_time_event*, void* data) {
    delete static_cast<Timer*>(data);
}

// PulseAudio converts sample rates, so each device gets the same wide rate range. Null strings
// become empty ones, as std::string cannot be built from null.
StreamDevice DeviceOf(const char* name, const char* description, std::uint8_t channels) {
    return StreamDevice{name == nullptr ? "" : name,
                        description == nullptr ? "" : description,
                        1,
                        PA_RATE_MAX,
                        channels};
}

}  // namespace

// The three answers of one reading of the server's devices; published when the
// last has come.
struct PulseConnection::Refresh {
    PulseConnection* connection;
    Lists lists;
    // Must match the number of requests StartRefresh makes; each one ends in a single Done,
    // answered or not.
    int pending = 3;

    void Done() {
        // The last Done deletes this object, so a caller must not touch it afterwards.
        if (--pending == 0) {
            connection->Publish(std::move(lists));
            connection->refreshes_.erase(this);
            delete this;
        }
    }
};

// Call only once the context has failed or been disconnected; otherwise an answer still to come
// would write into a deleted Refresh.
void PulseConnection::DropRefreshes() {
    for (Refresh* refresh : refreshes_) {
        delete refresh;
    }
    refreshes_.clear();
}

// Does nothing when the loop could not be created or started. Never take it inside a callback:
// PulseAudio forbids locking from the loop's own thread.
PulseConnection::Lock::Lock(PulseConnection& connection) : loop_(connection.loop_) {
    if (loop_ != nullptr) {
        pa_threaded_mainloop_lock(loop_);
    }
}

PulseConnection::Lock::~Lock() {
    if (loop_ != nullptr) {
        pa_threaded_mainloop_unlock(loop_);
    }
}

// Returns without waiting for the server. If the loop fails, loop_ stays null, ReadyContext gives
// null and the lists stay empty.
PulseConnection::PulseConnection() : loop_(pa_threaded_mainloop_new()) {
    if (loop_ == nullptr) {
        return;
    }
    pa_threaded_mainloop_set_name(loop_, "pulse");
    if (pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
        return;
    }
    Lock lock(*this);
    Connect();
}

PulseConnection::~PulseConnection() {
    if (loop_ == nullptr) {
        return;
    }
    {
        // The lock ends with this block because pa_threaded_mainloop_stop must be called unlocked:
        // it waits for a thread that needs the lock to finish.
        Lock lock(*this);
        closing_ = true;
        // Disconnecting cancels the requests under way, so this has to come before their Refresh
        // objects are deleted.
        DropContext();
        DropRefreshes();
    }
    // Stopping the loop ends its thread; timers still set are freed with it.
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

pa_context* PulseConnection::ReadyContext() const {
    // After a failure context_ still points to the dead context until the retry timer drops it,
    // hence the test of ready_.
    return ready_ ? context_ : nullptr;
}

// Not for use in callbacks, since the loop's thread cannot wait for itself.
bool PulseConnection::WaitUntil(const std::function<bool()>& done, int milliseconds) {
    // The threaded loop has no timed wait: a one-shot timer on the loop wakes this
    // wait when the time is up.
    bool late = false;
    pa_time_event* deadline = nullptr;
    deadline = StartTimer(milliseconds, [this, &late, &deadline] {
        late = true;
        deadline = nullptr;  // freed when this tick returns false
        Signal();
        return false;
    });
    bool met = done();
    while (!met && !late) {
        // Waiting releases the loop's lock, which lets callbacks run. The condition is tested once
        // more after the deadline's wake-up, so success at the last moment still counts.
        pa_threaded_mainloop_wait(loop_);
        met = done();
    }
    // The tick refers to this function's locals, so the timer must be gone before returning.
    CancelTimer(deadline);
    return met;
}

void PulseConnection::Signal() {
    pa_threaded_mainloop_signal(loop_, 0);
}

pa_time_event* PulseConnection::StartTimer(int milliseconds, std::function<bool()> tick) {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    auto* timer = new Timer{api, nullptr, milliseconds, std::move(tick)};
    const timeval first = After(milliseconds);
    timer->event = api->time_new(api, &first, OnTimer, timer);
    // From here the event owns the Timer. The lock held by the caller keeps the first tick from
    // running before this is set.
    api->time_set_destroy(timer->event, DeleteTimer);
    return timer->event;
}

void PulseConnection::CancelTimer(pa_time_event*& event) {
    if (event != nullptr) {
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
        api->time_free(event);
        event = nullptr;
    }
}

void PulseConnection::DropContext() {
    if (context_ != nullptr) {
        // Callbacks are cleared first, or the disconnect would reach OnState as a terminated
        // context and be handled as a lost server.
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
}

void PulseConnection::Connect() {
    ready_ = false;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    context_ = pa_context_new(api, ClientName);
    if (context_ == nullptr) {
        ScheduleReconnect();
        return;
    }
    pa_context_set_state_callback(
        context_, [](pa_context*, void* self) { static_cast<PulseConnection*>(self)->OnState(); },
        this);
    // No autospawn: a measuring program does not start audio servers of its own.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        // The failed context stays in context_ until the retry drops it. If OnState has already
        // scheduled a retry, reconnectPending_ prevents a second.
        ScheduleReconnect();
    }
}

void PulseConnection::OnState() {
    switch (pa_context_get_state(context_)) {
        case PA_CONTEXT_READY: {
            ready_ = true;
            pa_context_set_subscribe_callback(
                context_,
                [](pa_context*, pa_subscription_event_type_t, std::uint32_t, void* self) {
                    static_cast<PulseConnection*>(self)->StartRefresh();
                },
                this);
            const auto mask = static_cast<pa_subscription_mask_t>(
                PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE |
                PA_SUBSCRIPTION_MASK_SERVER);
            if (pa_operation* subscribing = pa_context_subscribe(context_, mask, nullptr, nullptr)) {
                pa_operation_unref(subscribing);
            }
            // The subscription reports only changes, so the first lists must be asked for.
            // Subscribing beforehand means a change during this reading starts another.
            StartRefresh();
            break;
        }
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            ready_ = false;
            // The answers still awaited will not come: a failed context cancels them.
            DropRefreshes();
            Publish(Lists{});
            ScheduleReconnect();
            break;
        default:
            break;
    }
    // Sent on every state change; waiters test their own condition again.
    Signal();
}

void PulseConnection::ScheduleReconnect() {
    if (closing_ || reconnectPending_) {
        return;
    }
    reconnectPending_ = true;
    // A new context in a moment: the old one is not released inside its own
    // callback.
    StartTimer(RetryMilliseconds, [this] {
        // Cleared before Connect, which may fail at once and must be able to schedule the next
        // retry; otherwise the retries would end here.
        reconnectPending_ = false;
        DropContext();
        if (!closing_) {
            Connect();
        }
        return false;
    });
}

void PulseConnection::StartRefresh() {
    if (!ready_) {
        return;
    }
    auto* refresh = new Refresh{this, {}};
    refreshes_.insert(refresh);
    pa_operation* operations[3] = {
        pa_context_get_server_info(
            context_,
            [](pa_context*, const pa_server_info* info, void* data) {
                auto* r = static_cast<Refresh*>(data);
                // Info is null when the request failed. The default names then stay empty, and
                // Pick falls back to the first device.
                if (info != nullptr) {
                    r->lists.defaultSource = info->default_source_name ? info->default_source_name : "";
                    r->lists.defaultSink = info->default_sink_name ? info->default_sink_name : "";
                }
                r->Done();
            },
            refresh),
        pa_context_get_sink_info_list(
            context_,
            [](pa_context*, const pa_sink_info* info, int last, void* data) {
                auto* r = static_cast<Refresh*>(data);
                // Positive marks the end of the list and negative an error. Both count as the
                // answer, so an error cannot leave the refresh pending.
                if (last != 0) {
                    r->Done();
                } else if (info != nullptr) {
                    r->lists.outputs.push_back(
                        DeviceOf(info->name, info->description, info->channel_map.channels));
                }
            },
            refresh),
        pa_context_get_source_info_list(
            context_,
            [](pa_context*, const pa_source_info* info, int last, void* data) {
                auto* r = static_cast<Refresh*>(data);
                if (last != 0) {
                    r->Done();
                } else if (info != nullptr && info->monitor_of_sink == PA_INVALID_INDEX) {
                    // Monitors of outputs are not inputs a user plugs a signal into.
                    r->lists.inputs.push_back(
                        DeviceOf(info->name, info->description, info->channel_map.channels));
                }
            },
            refresh),
    };
    // With one request refused, pending drops from 3 to 2 here and the two callbacks bring it to
    // 0. If all three are refused, the last pass deletes the refresh, and the loop does not use it
    // again.
    for (pa_operation* operation : operations) {
        if (operation == nullptr) {
            refresh->Done();  // that answer will not come
        } else {
            pa_operation_unref(operation);
        }
    }
}

void PulseConnection::Publish(Lists lists) {
    {
        std::lock_guard guard(listsMutex_);
        lists_ = std::move(lists);
    }
    // Notified after the mutex is released, so a woken waiter can take it at once.
    listsChanged_.notify_all();
}

// Do not hold the loop's lock here: the loop's thread could not deliver the lists, and the whole
// limit would pass. The caller learns the outcome from the lists.
void PulseConnection::WaitForDevices(std::chrono::milliseconds limit) {
    std::unique_lock guard(listsMutex_);
    listsChanged_.wait_for(guard, limit,
                           [this] { return !lists_.inputs.empty() && !lists_.outputs.empty(); });
}

std::vector<StreamDevice> PulseConnection::Inputs() const {
    std::lock_guard guard(listsMutex_);
    return lists_.inputs;
}

std::vector<StreamDevice> PulseConnection::Outputs() const {
    std::lock_guard guard(listsMutex_);
    return lists_.outputs;
}

// The preferred device can be missing from the list, for example when the default source is a
// monitor, which StartRefresh leaves out. Callers hold listsMutex_, so list and name belong
// together.
std::optional<StreamDevice> PulseConnection::Pick(const std::vector<StreamDevice>& devices,
                                                  const std::string& preferred) {
    for (const StreamDevice& device : devices) {
        if (device.id == preferred) {
            return device;
        }
    }
    if (devices.empty()) {
        return std::nullopt;
    }
    return devices.front();
}

std::optional<StreamDevice> PulseConnection::DefaultInput() const {
    std::lock_guard guard(listsMutex_);
    return Pick(lists_.inputs, lists_.defaultSource);
}

std::optional<StreamDevice> PulseConnection::DefaultOutput() const {
    std::lock_guard guard(listsMutex_);
    return Pick(lists_.outputs, lists_.defaultSink);
}

std::uint64_t BytesFor(std::uint64_t microseconds, const WAVEFORMATEX& format) {
    // Multiplying first keeps the precision, and the division rounds down to whole frames: 10,000
    // microseconds at 22,050 Hz is 220.5, so 220 frames, or 880 bytes with 4-byte frames.
    const std::uint64_t frames = microseconds * format.nSamplesPerSec / 1'000'000;
    return frames * format.nBlockAlign;
}
