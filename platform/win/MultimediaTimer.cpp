/*
 * Runs timer callbacks in one of two ways, chosen at each timeSetEvent or timeKillEvent call.
 * Normally each event gets its own thread, which sleeps until the due time or a cancellation, and
 * a shared table maps ids to events. While a manual object is registered, events are plain records
 * that fire inside Advance on the caller's thread. In the threaded case, whoever removes an event
 * from the table also joins or detaches its thread, so that happens once.
 */
#include "platform/win/MultimediaTimer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// One event on a thread of its own.
struct ThreadEvent {
    UINT Id = 0;
    UINT Delay = 0;
    bool Periodic = false;
    LPTIMECALLBACK Callback = nullptr;
    DWORD_PTR User = 0;
    std::mutex Mutex;
    std::condition_variable Wake;
    // Guarded by this event's Mutex, so that a kill cannot slip in between the waiter's check and
    // its sleep.
    bool Cancelled = false;
    std::thread Thread;
};

class ThreadEvents {
public:
    ~ThreadEvents() {
        // Events still alive when the program ends stop with it.
        std::vector<UINT> ids;
        {
            // Copies the ids first, because Kill locks the same non-recursive mutex and changes
            // the map.
            std::lock_guard<std::mutex> lock(Mutex);
            for (const auto& [id, event] : Events) {
                ids.push_back(id);
            }
        }
        for (UINT id : ids) {
            Kill(id);
        }
    }

    UINT Set(UINT delay, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags) {
        auto event = std::make_shared<ThreadEvent>();
        // Held until the Thread member is assigned: a one-shot event with delay 0 may finish at
        // once, and Run needs this lock before it detaches that member.
        std::lock_guard<std::mutex> lock(Mutex);
        if (static_cast<int>(Events.size()) >= win::kMaxTimerEvents) {
            return 0;
        }
        event->Id = NextId++;
        // Skips 0 when the counter wraps, since 0 means that no event was set.
        if (NextId == 0) {
            NextId = 1;
        }
        event->Delay = delay;
        event->Periodic = (flags & TIME_PERIODIC) != 0;
        event->Callback = callback;
        event->User = user;
        Events[event->Id] = event;
        // The thread holds its own shared pointer, so the event outlives its removal from the
        // table.
        event->Thread = std::thread([this, event] { Run(event); });
        return event->Id;
    }

    MMRESULT Kill(UINT id) {
        std::shared_ptr<ThreadEvent> event;
        {
            std::lock_guard<std::mutex> lock(Mutex);
            auto it = Events.find(id);
            if (it == Events.end()) {
                return MMSYSERR_INVALPARAM;
            }
            event = it->second;
            // From here Run no longer finds the event, which leaves the thread to Finish. Both
            // locks are released before joining, or a thread still finishing its callback could
            // never end.
            Events.erase(it);
        }
        {
            std::lock_guard<std::mutex> lock(event->Mutex);
            event->Cancelled = true;
        }
        event->Wake.notify_all();
        Finish(*event);
        return TIMERR_NOERROR;
    }

private:
    // Joins the event's thread, or lets it go when this is that thread.
    static void Finish(ThreadEvent& event) {
        if (!event.Thread.joinable()) {
            return;
        }
        // A thread cannot join itself, which is the case when a callback kills its own event.
        if (event.Thread.get_id() == std::this_thread::get_id()) {
            event.Thread.detach();
        } else {
            event.Thread.join();
        }
    }

    void Run(const std::shared_ptr<ThreadEvent>& event) {
        auto due = Clock::now() + std::chrono::milliseconds(event->Delay);
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(event->Mutex);
                // True means cancelled, false means the due time came. The lock ends with this
                // block, so the callback can kill its own event without deadlock.
                if (event->Wake.wait_until(lock, due, [&] { return event->Cancelled; })) {
                    return;
                }
            }
            event->Callback(event->Id, 0, event->User, 0, 0);
            if (!event->Periodic) {
                break;
            }
            // Counts from the last due time, not from now, so callback time adds no drift: a delay
            // of 10 is due at 10, 20, 30. A delay of 0 is paced as 1 ms.
            due += std::chrono::milliseconds(std::max<UINT>(event->Delay, 1));
        }
        // A one-shot event is over: it leaves the table unless it was
        // killed meanwhile (by its own callback, or by another thread that
        // is joining it now).
        std::lock_guard<std::mutex> lock(Mutex);
        auto it = Events.find(event->Id);
        // Compares the event too, since a wrapped counter could have given the id to another one.
        if (it != Events.end() && it->second == event) {
            Events.erase(it);
            event->Thread.detach();
        }
    }

    std::mutex Mutex;
    std::map<UINT, std::shared_ptr<ThreadEvent>> Events;
    UINT NextId = 1;
};

ThreadEvents& SystemEvents() {
    static ThreadEvents events;
    return events;
}

std::atomic<win::ManualTimerEvents*> manualEvents{nullptr};

} // namespace

UINT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user,
                  UINT flags) {
    if (!callback) {
        return 0;
    }
    if (win::ManualTimerEvents* manual = manualEvents.load()) {
        return manual->Set(delay, resolution, callback, user, flags);
    }
    return SystemEvents().Set(delay, callback, user, flags);
}

MMRESULT timeKillEvent(UINT timerId) {
    // Both holders number from 1, so an id has meaning only to the one that issued it.
    if (win::ManualTimerEvents* manual = manualEvents.load()) {
        return manual->Kill(timerId);
    }
    return SystemEvents().Kill(timerId);
}

namespace win {

ManualTimerEvents::ManualTimerEvents() {
    manualEvents.store(this);
}

ManualTimerEvents::~ManualTimerEvents() {
    manualEvents.store(nullptr);
}

void ManualTimerEvents::SetCapacity(int capacity) {
    std::lock_guard<std::recursive_mutex> lock(Mutex);
    Capacity = capacity;
}

UINT ManualTimerEvents::Set(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user,
                            UINT flags) {
    std::lock_guard<std::recursive_mutex> lock(Mutex);
    // Noted before the capacity check, so refused requests are listed too.
    Asked.push_back({delay, resolution, flags});
    if (static_cast<int>(Events.size()) >= Capacity) {
        return 0;
    }
    const UINT id = NextId++;
    Events.push_back({id, delay, flags, callback, user, Now + delay});
    return id;
}

MMRESULT ManualTimerEvents::Kill(UINT timerId) {
    std::lock_guard<std::recursive_mutex> lock(Mutex);
    const auto it = std::find_if(Events.begin(), Events.end(),
                                 [timerId](const Event& e) { return e.Id == timerId; });
    if (it == Events.end()) {
        return MMSYSERR_INVALPARAM;
    }
    Events.erase(it);
    return TIMERR_NOERROR;
}

// With a periodic delay of 10 set at 0, Advance(25) fires at 10 and 20, then leaves the clock at
// 25 and the event due at 30. Events due at the same time fire in the order they were set.
void ManualTimerEvents::Advance(UINT milliseconds) {
    std::lock_guard<std::recursive_mutex> lock(Mutex);
    const std::uint64_t end = Now + milliseconds;
    for (;;) {
        const auto next =
            std::min_element(Events.begin(), Events.end(),
                             [](const Event& a, const Event& b) { return a.Due < b.Due; });
        if (next == Events.end() || next->Due > end) {
            break;
        }
        Now = next->Due;
        // A copy, because the callback may set or kill events and so invalidate `next`. The mutex
        // is recursive to allow those calls.
        const Event fired = *next;
        if (fired.Flags & TIME_PERIODIC) {
            // Rescheduled before the callback, so that a kill from inside it sticks. The step of
            // at least 1 lets the loop reach `end`.
            next->Due += std::max<UINT>(fired.Delay, 1);
        } else {
            Events.erase(next);
        }
        fired.Callback(fired.Id, 0, fired.User, 0, 0);
    }
    Now = end;
}

int ManualTimerEvents::LiveCount() const {
    std::lock_guard<std::recursive_mutex> lock(Mutex);
    return static_cast<int>(Events.size());
}

std::vector<ManualTimerEvents::Request> ManualTimerEvents::Requests() const {
    std::lock_guard<std::recursive_mutex> lock(Mutex);
    return Asked;
}

} // namespace win
