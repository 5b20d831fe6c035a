#pragma once

// Multimedia timer events (timeSetEvent, timeKillEvent): a callback run
// once after a delay, or every period, on a timer thread of its own (never
// the user-interface thread).
//
// At most kMaxTimerEvents events live at once; timeSetEvent returns 0 when
// none is free. timeKillEvent waits for a callback in progress on another
// thread, so once it returns the callback no longer runs; called from the
// event's own callback it only cancels the event. A one-shot event is
// over once its callback returned; killing it then is harmless.
//
// While a ManualTimerEvents object lives it takes every event instead: no
// thread runs, and its Advance moves a clock of its own, running the due
// callbacks on the calling thread in time order (tests use it).

#include "platform/win/MMSystem.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <cstdint>
#include <mutex>
#include <vector>

using LPTIMECALLBACK = void (*)(UINT timerId, UINT msg, DWORD_PTR user, DWORD_PTR dw1,
                                DWORD_PTR dw2);

constexpr UINT TIME_ONESHOT = 0x0000;
constexpr UINT TIME_PERIODIC = 0x0001;

CLY_EXPORT UINT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user,
                             UINT flags);
CLY_EXPORT MMRESULT timeKillEvent(UINT timerId);

namespace win {

constexpr int kMaxTimerEvents = 16;

class CLY_EXPORT ManualTimerEvents {
public:
    struct Request {
        UINT Delay = 0;
        UINT Resolution = 0;
        UINT Flags = 0;
    };

    ManualTimerEvents();
    ~ManualTimerEvents();
    ManualTimerEvents(const ManualTimerEvents&) = delete;
    ManualTimerEvents& operator=(const ManualTimerEvents&) = delete;

    // How many events may live at once (kMaxTimerEvents unless set).
    void SetCapacity(int capacity);
    // Moves the clock on by `milliseconds`, running each due callback.
    void Advance(UINT milliseconds);
    // Events alive now, and every request timeSetEvent was given.
    int LiveCount() const;
    std::vector<Request> Requests() const;

    // Used by timeSetEvent and timeKillEvent while the object lives.
    UINT Set(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
    MMRESULT Kill(UINT timerId);

private:
    struct Event {
        UINT Id;
        UINT Delay;
        UINT Flags;
        LPTIMECALLBACK Callback;
        DWORD_PTR User;
        std::uint64_t Due;
    };
    mutable std::recursive_mutex Mutex;
    std::vector<Event> Events;
    std::vector<Request> Asked;
    std::uint64_t Now = 0;
    UINT NextId = 1;
    int Capacity = kMaxTimerEvents;
};

} // namespace win
