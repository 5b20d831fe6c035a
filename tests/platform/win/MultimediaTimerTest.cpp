// Multimedia timer events on their own threads: one-shot and periodic
// callbacks, killing (also from the callback itself) and the limit of live
// events. Waits have generous deadlines; nothing asserts on timing.

#include "platform/win/MultimediaTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Shared by a test and the timer's thread: the callback changes calls and thread under the mutex,
// then notifies. It lives on the test's stack, so its events must be over before the test returns.
// A killOwnId of 0 matches no live event, as 0 is what timeSetEvent returns on failure.
struct Counter {
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    UINT killOwnId = 0;
    std::thread::id thread;

    // The condition is checked before waiting and after each wake-up, so calls that came earlier
    // count as well. False means ten seconds passed without enough calls.
    bool WaitFor(int count) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return calls >= count; });
    }
    int Calls() {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
};

// The user argument carries the Counter's address. The kill comes before the count goes up, so
// once WaitFor sees the call, the event has already been killed.
void Count(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto* counter = reinterpret_cast<Counter*>(user);
    if (counter->killOwnId == id) {
        EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    }
    std::lock_guard<std::mutex> lock(counter->mutex);
    ++counter->calls;
    counter->thread = std::this_thread::get_id();
    counter->changed.notify_all();
}

TEST(MultimediaTimerTest, OneShotRunsOnceOnItsOwnThread) {
    Counter counter;
    const UINT id = timeSetEvent(5, 2, Count, reinterpret_cast<DWORD_PTR>(&counter), TIME_ONESHOT);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(counter.WaitFor(1));
    // Ten times the delay of 5 ms, time enough for an event that wrongly repeats to run again.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(counter.Calls(), 1);
    EXPECT_NE(counter.thread, std::this_thread::get_id());
    // Over once it ran: killing it now changes nothing.
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

TEST(MultimediaTimerTest, PeriodicRunsUntilKilledAndNotAfter) {
    Counter counter;
    const UINT id = timeSetEvent(2, 1, Count, reinterpret_cast<DWORD_PTR>(&counter), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(counter.WaitFor(3));
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    // Read right after the kill and expected to be final: a callback still running when
    // timeKillEvent returned could raise it. The 50 ms that follow would hold some 25 periods of 2
    // ms.
    const int calls = counter.Calls();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(counter.Calls(), calls);
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM); // killed twice
}

TEST(MultimediaTimerTest, CallbackMayKillItsOwnEvent) {
    Counter counter;
    counter.killOwnId = static_cast<UINT>(-1);
    {
        std::lock_guard<std::mutex> lock(counter.mutex);
        counter.killOwnId =
            timeSetEvent(30, 15, Count, reinterpret_cast<DWORD_PTR>(&counter), TIME_PERIODIC);
    }
    ASSERT_NE(counter.killOwnId, 0u);
    ASSERT_TRUE(counter.WaitFor(1));
    std::this_thread::sleep_for(100ms);
    // The first call killed the event, so the periods of 30 ms that fit into the sleep add
    // nothing.
    EXPECT_EQ(counter.Calls(), 1);
}

TEST(MultimediaTimerTest, NoMoreThanTheLimitLiveAtOnce) {
    Counter counter;
    std::vector<UINT> ids;
    // A delay of one minute keeps these events pending while the test fills the limit.
    for (int i = 0; i < win::kMaxTimerEvents; ++i) {
        ids.push_back(
            timeSetEvent(60000, 100, Count, reinterpret_cast<DWORD_PTR>(&counter), TIME_ONESHOT));
        ASSERT_NE(ids.back(), 0u);
    }
    EXPECT_EQ(timeSetEvent(60000, 100, Count, reinterpret_cast<DWORD_PTR>(&counter), TIME_ONESHOT),
              0u);
    EXPECT_EQ(timeSetEvent(10, 5, nullptr, 0, TIME_ONESHOT), 0u);
    // Killing frees the places, which the new event below needs. It also ends the events before
    // they are due, so the count stays 0.
    for (UINT id : ids) {
        EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    }
    const UINT again =
        timeSetEvent(60000, 100, Count, reinterpret_cast<DWORD_PTR>(&counter), TIME_ONESHOT);
    EXPECT_NE(again, 0u);
    timeKillEvent(again);
    EXPECT_EQ(counter.Calls(), 0);
}

} // namespace
