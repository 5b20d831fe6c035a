// The live modes' real-time timer and the T-Scan link's busy timer, on a
// clock the test moves by hand.

#include "app/shell/CALYRAApp.h"

#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MultimediaTimer.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>

namespace {

// An application with its main window, and a record of the live modes'
// ticks.
struct LiveApp {
    explicit LiveApp(const char* name) : environment(name), app(shelltest::Arguments()) {
        app.InitInstance();
        for (int mode = 0; mode < CALYRAApp::lmCount; ++mode) {
            ticks[mode] = [this, mode] { ticked += std::to_string(mode); };
        }
    }
    // Delivers the posted WM_TIMER messages to the main window.
    void Deliver() { QCoreApplication::sendPostedEvents(); }

    shelltest::ProgramEnvironment environment;
    win::MessageBoxRecorder boxes;
    CALYRAApp app;
    std::array<std::function<void()>, CALYRAApp::lmCount> ticks;
    std::string ticked;
};

TEST(LiveModeTimersTest, TicksReachTheFirstRunningLiveModeOnTheUserInterfaceThread) {
    docviewtest::EnsureQtApp();
    win::ManualTimerEvents clock;
    LiveApp live("live-ticks");
    ASSERT_NE(live.app.GetMainWindow(), nullptr);

    live.app.LiveModeTicks[CALYRAApp::lmSkullAnimation] = live.ticks[CALYRAApp::lmSkullAnimation];
    live.app.LiveModeTicks[CALYRAApp::lm3DCalibration] = live.ticks[CALYRAApp::lm3DCalibration];
    live.app.StartRealTimeTimer(20);
    ASSERT_NE(live.app.RealTimeTimerId, 0u);
    ASSERT_EQ(clock.Requests().size(), 1u);
    EXPECT_EQ(clock.Requests()[0].Delay, 20u);
    EXPECT_EQ(clock.Requests()[0].Resolution, 10u);
    EXPECT_EQ(clock.Requests()[0].Flags, TIME_PERIODIC);

    // The callback only posts; the tick runs when the message is delivered.
    clock.Advance(60);
    EXPECT_EQ(live.ticked, "");
    live.Deliver();
    EXPECT_EQ(live.ticked, "444"); // three ticks, all to the skull animation

    // EMG activity comes before every other mode.
    live.app.LiveModeTicks[CALYRAApp::lmEMGActivity] = live.ticks[CALYRAApp::lmEMGActivity];
    live.ticked.clear();
    clock.Advance(20);
    live.Deliver();
    EXPECT_EQ(live.ticked, "0");

    // Another timer's WM_TIMER to the main window is not a tick.
    live.ticked.clear();
    live.app.GetMainWindow()->SendMessage(WM_TIMER, live.app.RealTimeTimerId + 100, 0);
    EXPECT_EQ(live.ticked, "");

    // Period 0 leaves the running timer alone.
    const UINT running = live.app.RealTimeTimerId;
    live.app.StartRealTimeTimer(0);
    EXPECT_EQ(live.app.RealTimeTimerId, running);
    EXPECT_EQ(clock.LiveCount(), 1);

    // A new period replaces the timer; stopping twice is harmless.
    live.app.StartRealTimeTimer(10);
    EXPECT_NE(live.app.RealTimeTimerId, running);
    EXPECT_EQ(clock.LiveCount(), 1);
    EXPECT_EQ(clock.Requests().back().Resolution, 5u);
    live.app.StopRealTimeTimer();
    live.app.StopRealTimeTimer();
    EXPECT_EQ(live.app.RealTimeTimerId, 0u);
    EXPECT_EQ(clock.LiveCount(), 0);
    live.ticked.clear();
    clock.Advance(100);
    live.Deliver();
    EXPECT_EQ(live.ticked, "");
    EXPECT_EQ(live.boxes.Count(), 0u);
}

TEST(LiveModeTimersTest, NoFreeTimerOffersRetryThenCancel) {
    docviewtest::EnsureQtApp();
    win::ManualTimerEvents clock;
    LiveApp live("live-no-timer");
    clock.SetCapacity(0);
    live.boxes.QueueAnswer(IDRETRY);
    live.boxes.QueueAnswer(IDCANCEL);
    live.app.StartRealTimeTimer(50);
    EXPECT_EQ(live.app.RealTimeTimerId, 0u);
    const auto boxes = live.boxes.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text,
              "System unable to start real-time display: no system timers currently available.");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].type & 0xF, MB_RETRYCANCEL);
    EXPECT_EQ(clock.Requests().size(), 2u);

    // Retry succeeds once a timer is free.
    live.boxes.Clear();
    live.boxes.QueueAnswer(IDRETRY);
    clock.SetCapacity(1);
    live.app.StartRealTimeTimer(50);
    EXPECT_NE(live.app.RealTimeTimerId, 0u);
    EXPECT_EQ(live.boxes.Count(), 0u);
}

TEST(LiveModeTimersTest, BusyLastsAQuarterSecondAfterTheLastStart) {
    docviewtest::EnsureQtApp();
    win::ManualTimerEvents clock;
    LiveApp live("live-busy");
    EXPECT_FALSE(live.app.IsTScanBusy());
    live.app.StartTScanBusyTimer();
    EXPECT_TRUE(live.app.IsTScanBusy());
    EXPECT_EQ(clock.Requests().back().Delay, 250u);
    EXPECT_EQ(clock.Requests().back().Resolution, 125u);
    EXPECT_EQ(clock.Requests().back().Flags, TIME_ONESHOT);

    clock.Advance(100);
    live.app.StartTScanBusyTimer(); // 100 ms after the first
    EXPECT_EQ(clock.LiveCount(), 1);
    clock.Advance(249);
    EXPECT_TRUE(live.app.IsTScanBusy()); // 349 ms after the first start
    clock.Advance(1);
    EXPECT_FALSE(live.app.IsTScanBusy());
    EXPECT_EQ(live.app.TScanBusyTimerId.load(), 0u);
    EXPECT_EQ(clock.LiveCount(), 0);

    // A busy timer that cannot start leaves the link not busy.
    clock.SetCapacity(0);
    live.app.StartTScanBusyTimer();
    EXPECT_FALSE(live.app.IsTScanBusy());
    EXPECT_EQ(live.boxes.Count(), 0u);
}

TEST(LiveModeTimersTest, TimersRunningWhenTheApplicationGoesAreStopped) {
    docviewtest::EnsureQtApp();
    win::ManualTimerEvents clock;
    {
        LiveApp live("live-destroyed");
        live.app.StartRealTimeTimer(20);
        live.app.StartTScanBusyTimer();
        EXPECT_EQ(clock.LiveCount(), 2);
    }
    EXPECT_EQ(clock.LiveCount(), 0);
    clock.Advance(500);
}

} // namespace
