// The real-time window: the graph of each type, incremental drawing of the
// frames a simulated board writes, freezing, ending, moving back, and the
// fall-back when no precise timer can be started.

#include "app/acquisition/RealTimeWindow.h"

#include "docview/AverageLevelsGraph.h"
#include "docview/SweepGraph.h"
#include "platform/owl/Window.h"
#include "platform/win/MessageBox.h"
#include "tests/app/acquisition/AcquisitionTestSupport.h"
#include "views/egn/XYGraph.h"
#include "views/emg/FilteredSweepGraph.h"
#include "views/emg/TENSSweepGraph.h"
#include "views/mastication/ChewXYGraph.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <typeinfo>

using acqtest::BoardRig;
using acqtest::ManualClock;

namespace {

// Drives a real-time graph window with a simulated board and a hand-moved clock, and judges the
// drawing by comparing copies of the window's back buffer. A typical test builds a BoardRig, makes
// a window over its file, starts the display, lets the board write frames, moves the clock and
// calls UpdateDisplay in place of a timer tick. Board and clock move separately: the board decides
// what there is to draw, the clock what LastElapsed reports. Two tests let the event loop run the
// timer instead.
constexpr int kWidth = 600;
constexpr int kHeight = 400;

// The window type is a parameter so that a test can put in a subclass such as TimerlessWindow. The
// window gets a plain pointer to the file, so the tests declare the rig first and the window is
// destroyed before it.
template <typename Window = TRealTimeWindow>
std::unique_ptr<Window> MakeWindow(RawDataFile* file, GraphType type) {
    // Leaves 600 - 60 = 540 by 400 - 35 = 365 pixels for the data; the expected columns and plot
    // sizes in the tests are worked out from this.
    OWL::TPoint origin(60, 35);
    auto window = std::make_unique<Window>(file, origin, type, nullptr);
    window->SetModule(&acqtest::TestModule());
    window->Attr.X = 0;
    window->Attr.Y = 0;
    window->Attr.W = kWidth;
    window->Attr.H = kHeight;
    // A popup without border or caption, so the client area keeps the whole 600 by 400 that the
    // pixel sums assume.
    window->Attr.Style = WS_POPUP | WS_VISIBLE;
    // EXPECT, since the ASSERT macros of GoogleTest return without a value and can't be used in a
    // function that returns one.
    EXPECT_TRUE(window->Create());
    return window;
}

QImage Picture(const TRealTimeWindow& window) {
    const QImage* buffer = window.GetBackBuffer();
    // A deep copy, so drawing that follows in the window can't alter a picture taken earlier.
    // Without a back buffer the result is a null image of width 0, in which ChangedColumns finds
    // no difference.
    return buffer ? buffer->copy() : QImage();
}

// Starts `window` on `rig` and draws what the board records in its first
// `milliseconds`; the picture of the empty frame before.
QImage StartAndDraw(BoardRig& rig, TRealTimeWindow& window, unsigned milliseconds) {
    window.StartDisplay(true);
    const QImage frame = Picture(window);
    // Only the board moves here, not the clock: the tick draws what the file holds, however little
    // time has passed.
    rig.Advance(milliseconds);
    window.UpdateDisplay();
    return frame;
}

// The leftmost and rightmost columns in which two pictures differ (-1, -1
// when they are alike).
std::pair<int, int> ChangedColumns(const QImage& before, const QImage& after) {
    int first = -1;
    int last = -1;
    // Only the area common to both pictures is compared. Changes in columns 60, 61 and 330 give
    // {60, 330}; the gap between them is not reported.
    for (int x = 0; x < std::min(before.width(), after.width()); ++x) {
        for (int y = 0; y < std::min(before.height(), after.height()); ++y) {
            if (before.pixel(x, y) != after.pixel(x, y)) {
                if (first < 0) {
                    first = x;
                }
                last = x;
                // One differing pixel settles the column. As the columns run from left to right,
                // the last one stored is the rightmost.
                break;
            }
        }
    }
    return {first, last};
}

// A window whose precise timer never starts.
class TimerlessWindow : public TRealTimeWindow {
public:
    using TRealTimeWindow::TRealTimeWindow;
    // Starts still to be refused; the default outlasts the prompts of a test. With 1, the first
    // start fails and the second reaches the real timer.
    int Failures = 1000;
    // Counts refused and passed-on starts alike, which shows how often the window tried again.
    int Attempts = 0;

protected:
    bool StartTickTimer() override {
        ++Attempts;
        if (Failures > 0) {
            --Failures;
            return false;
        }
        return TRealTimeWindow::StartTickTimer();
    }
};

// GoogleTest builds a new fixture for each test, so each has its own ManualClock, and windows
// local to a test body are gone before the clock is.
class RealTimeWindowTest : public ::testing::Test {
protected:
    ManualClock Clock;
};

} // namespace

TEST_F(RealTimeWindowTest, EachGraphTypeBuildsItsGraph) {
    struct Case {
        GraphType Type;
        // A pointer, because std::type_info can't be copied.
        const std::type_info* Graph;
    };
    const Case cases[] = {
        {SweepGraphType, &typeid(TSweepGraph)},
        {XYGraphType, &typeid(TXYGraph)},
        {ChewXYGraphType, &typeid(TChew_XYGraph)},
        {AverageLevelsGraphType, &typeid(TAverageLevelsGraph)},
        {FilteredSweepGraphType, &typeid(TFilteredSweepGraph)},
        {TENSSweepGraphType, &typeid(TTENSSweepGraph)},
        {static_cast<GraphType>(9), &typeid(TSweepGraph)},
    };
    for (const Case& c : cases) {
        BoardRig rig({0, 1, 3, 4, 5}, 1000, 2000);
        auto window = MakeWindow(rig.File.get(), c.Type);
        window->StartDisplay(true);
        // Has to stop the test here: typeid of a dereferenced null pointer throws.
        ASSERT_NE(window->GetGraph(), nullptr) << c.Type;
        // Compares the exact dynamic type. A dynamic_cast would be too weak, as a
        // TFilteredSweepGraph also passes as a TAverageLevelsGraph. The last case, 9, shows that a
        // type outside the listed ones gets the sweep graph.
        EXPECT_EQ(typeid(*window->GetGraph()), *c.Graph) << c.Type;
        EXPECT_TRUE(window->IsRunning());
        EXPECT_TRUE(window->HasPreciseTimer());
    }
}

TEST_F(RealTimeWindowTest, TheChewingGraphShowsFourPlotsGrowingDuringTheRecording) {
    BoardRig rig({0, 1, 3}, 1000, 4000);
    rig.File->SampleRate(1000); // as the recording's set-up gives it
    auto window = MakeWindow(rig.File.get(), ChewXYGraphType);
    window->StartDisplay(false);
    auto* graph = dynamic_cast<TChew_XYGraph*>(window->GetGraph());
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(graph->Grid());
    EXPECT_EQ(graph->GetScaleFactor(), 1.0);
    EXPECT_EQ(graph->GetUnits(), 2);

    // The plots fill the area right of and above the origin (60, 35): their
    // side is the smaller of a third of 540 and half of 365.
    ASSERT_EQ(graph->GetDataSet()->PlotSize(), 180);
    const OWL::TColor magenta(255, 0, 255);
    const OWL::TColor cyan(0, 255, 255);
    const OWL::TColor red(255, 0, 0);
    const OWL::TColor green(0, 255, 0);
    // Device rectangles (y down) of the three upright plots: the plot row
    // lies 45 pixels below the top edge.
    const QRect velocityPlot(60, 45, 180, 180);
    const QRect frontalPlot(240, 45, 180, 180);
    // Overlaps the frontal plot in columns 375 to 419, so the checks count each path's own colour
    // and not just any ink.
    const QRect sagittalPlot(375, 45, 180, 180);
    auto count = [](const QImage& image, const OWL::TColor& colour, const QRect& area) {
        int n = 0;
        // QRect::right() and bottom() are the last column and row inside the rectangle, hence the
        // <=.
        for (int x = area.left(); x <= area.right(); ++x) {
            for (int y = area.top(); y <= area.bottom(); ++y) {
                const QRgb p = image.pixel(x, y);
                n += OWL::TColor(qRed(p), qGreen(p), qBlue(p)) == colour ? 1 : 0;
            }
        }
        return n;
    };
    const QImage frame = Picture(*window);
    // The empty frame already has magenta in this plot but no red, so red found later comes from
    // the recorded path.
    EXPECT_GT(count(frame, magenta, frontalPlot), 200);
    EXPECT_EQ(count(frame, red, frontalPlot), 0);

    // Two seconds of 50 ms ticks.
    auto drawTwoSeconds = [&] {
        for (int tick = 0; tick < 40; ++tick) {
            // The board goes first, so that the frames of these 50 ms are in the file when the
            // tick looks for them. 40 ticks make 2000 frames, half of the file's 4000.
            rig.Advance(50);
            acqtest::ManualClock::Advance(50);
            window->UpdateDisplay();
        }
    };
    // Two seconds into the recording: the paths of the first two seconds.
    drawTwoSeconds();
    const QImage mid = Picture(*window);
    acqtest::SavePng(mid, "realtime_chew_xy_mid_recording.png");
    const int frontalMid = count(mid, red, frontalPlot);
    EXPECT_GT(frontalMid, 40);
    EXPECT_GT(count(mid, cyan, velocityPlot), 20);
    EXPECT_GT(count(mid, green, sagittalPlot), 20);

    // The rest of the recording adds to the paths.
    drawTwoSeconds();
    const QImage full = Picture(*window);
    acqtest::SavePng(full, "realtime_chew_xy_full.png");
    EXPECT_GT(ChangedColumns(mid, full).first, -1);
    // Not strictly greater: a path that runs over its own pixels adds none. That something new was
    // drawn is checked by the changed columns above.
    EXPECT_GE(count(full, red, frontalPlot), frontalMid);
    EXPECT_TRUE(window->IsRunning());
}

TEST_F(RealTimeWindowTest, TheChewingGraphGoesOnDrawingAfterTheFileIsCutBack) {
    BoardRig rig({0, 1, 3}, 1000, 4000);
    rig.File->SampleRate(1000);
    auto window = MakeWindow(rig.File.get(), ChewXYGraphType);
    window->StartDisplay(false);
    auto tick = [&] {
        rig.Advance(50);
        acqtest::ManualClock::Advance(50);
        window->UpdateDisplay();
    };
    for (int i = 0; i < 40; ++i) {
        tick();
    }
    // Back to the first second; the next half second is drawn at once.
    window->SetFileOffset(1000);
    // Taken after the cut, so a difference found later can only come from the ten ticks that
    // follow.
    const QImage before = Picture(*window);
    for (int i = 0; i < 10; ++i) {
        tick();
    }
    // 1000 frames kept and 10 ticks of 50 ms make 1500: the board goes on writing at the cut, not
    // at the former end of 2000.
    EXPECT_EQ(rig.File->SampleCount(), 1500u);
    const QImage after = Picture(*window);
    acqtest::SavePng(after, "realtime_chew_xy_cut_back.png");
    EXPECT_GT(ChangedColumns(before, after).first, -1);
    // The new frames are drawn, not what the buffer holds beyond the file's
    // new end: the frontal path opens downward from its origin (device
    // y 45) and never rises well above it.
    int strayRed = 0;
    for (int x = 0; x < kWidth; ++x) {
        for (int y = 0; y < 33; ++y) {
            const QRgb p = after.pixel(x, y);
            strayRed += qRed(p) == 255 && qGreen(p) == 0 && qBlue(p) == 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(strayRed, 0);
}

TEST_F(RealTimeWindowTest, AveragesRefreshEvery500MsUpTo10SecondsElse2000) {
    struct Case {
        unsigned Period;
        unsigned Interval;
    };
    // 10000 and 10001 lie on either side of the limit, which itself still belongs to the short
    // interval.
    for (const Case& c : {Case{10000, 500}, Case{10001, 2000}, Case{2000, 500}}) {
        for (GraphType type : {AverageLevelsGraphType, FilteredSweepGraphType}) {
            BoardRig rig({4, 5, 6, 7}, 200, 1000);
            // Set before the display starts, because the interval is read right after the start,
            // without a tick between.
            rig.File->SamplePeriod(c.Period);
            auto window = MakeWindow(rig.File.get(), type);
            window->StartDisplay(false);
            EXPECT_EQ(window->DisplayInterval(), c.Interval);
            auto* graph = dynamic_cast<TAverageLevelsGraph*>(window->GetGraph());
            ASSERT_NE(graph, nullptr);
            // The data set has to average over the same interval at which the window redraws, so
            // both values are checked.
            EXPECT_EQ(graph->GetAverageDataSet()->GetInterval(), static_cast<int>(c.Interval))
                << c.Period;
        }
    }
}

TEST_F(RealTimeWindowTest, EachTickDrawsOnlyTheFramesSinceTheLast) {
    // 1000 frames a second and 2000 in all: each second of recording fills half of the data area.
    BoardRig rig({4, 5, 6, 7}, 1000, 2000);
    auto window = MakeWindow(rig.File.get(), SweepGraphType);
    window->StartDisplay(true);
    const QImage frame = Picture(*window);

    // Half the file: ink up to about the middle of the data area (x 60 to 600).
    rig.Advance(1000);
    acqtest::ManualClock::Advance(1000);
    window->UpdateDisplay();
    EXPECT_EQ(window->LastElapsed(), 1000);
    const QImage half = Picture(*window);
    acqtest::SavePng(half, "realtime_sweep_mid_recording.png");
    auto [first, last] = ChangedColumns(frame, half);
    EXPECT_GE(first, 55);
    EXPECT_LE(first, 70);
    // 60 + 540 / 2 = 330; the 6 pixels either way leave room for rounding and the width of the
    // line.
    EXPECT_NEAR(last, 60 + (kWidth - 60) / 2, 6);

    // A tick with nothing new changes nothing.
    acqtest::ManualClock::Advance(50);
    window->UpdateDisplay();
    EXPECT_EQ(ChangedColumns(half, Picture(*window)).first, -1);

    // The rest: the new ink lies right of the first half only.
    rig.Advance(1000);
    // The clock moves only 50 ms while the board wrote 1000 frames. All of them must appear, so
    // the drawing follows the file and not the elapsed time.
    acqtest::ManualClock::Advance(50);
    window->UpdateDisplay();
    const QImage full = Picture(*window);
    acqtest::SavePng(full, "realtime_sweep_full.png");
    auto [from, to] = ChangedColumns(half, full);
    // From column 324 on: a tick that drew the whole file again with other pixels would show up
    // further left.
    EXPECT_GE(from, 60 + (kWidth - 60) / 2 - 6);
    EXPECT_GE(to, kWidth - 10);
}

TEST_F(RealTimeWindowTest, AFrozenWindowDrawsNothingAndThenPassesTheWholeFrozenTime) {
    BoardRig rig({0, 1, 4, 5}, 1000, 2000);
    auto window = MakeWindow(rig.File.get(), SweepGraphType);
    window->StartDisplay(false);
    acqtest::ManualClock::Advance(50);
    window->UpdateDisplay();
    EXPECT_EQ(window->LastElapsed(), 50);

    window->PauseDisplay(true);
    EXPECT_TRUE(window->IsFrozen());
    const QImage before = Picture(*window);
    // The board is not paused, so 1000 frames wait in the file while the window is frozen.
    rig.Advance(1000);
    for (int i = 0; i < 20; ++i) {
        acqtest::ManualClock::Advance(50);
        window->UpdateDisplay();
    }
    EXPECT_EQ(ChangedColumns(before, Picture(*window)).first, -1);
    // Still the value of the last tick before the freeze: frozen ticks take no time from the
    // clock.
    EXPECT_EQ(window->LastElapsed(), 50);

    window->PauseDisplay(false);
    acqtest::ManualClock::Advance(50);
    window->UpdateDisplay();
    // 20 frozen ticks of 50 ms and the one after them: 1000 + 50. If frozen ticks moved the
    // starting point, only 50 would be left.
    EXPECT_EQ(window->LastElapsed(), 1050);
    EXPECT_NE(ChangedColumns(before, Picture(*window)).first, -1);
}

TEST_F(RealTimeWindowTest, AfterTheEndTheNextTickStopsTheTimerAndDrawsNothing) {
    BoardRig rig({4, 5}, 1000, 2000);
    auto window = MakeWindow(rig.File.get(), SweepGraphType);
    window->StartDisplay(false);
    EXPECT_TRUE(window->HasPreciseTimer());
    window->EndDisplay();
    EXPECT_FALSE(window->IsRunning());
    const QImage before = Picture(*window);
    // Gives the tick something to draw, so that an unchanged picture proves it drew nothing. The
    // timer is checked after this tick, not straight after EndDisplay.
    rig.Advance(500);
    window->UpdateDisplay();
    EXPECT_FALSE(window->HasPreciseTimer());
    EXPECT_EQ(ChangedColumns(before, Picture(*window)).first, -1);
}

TEST_F(RealTimeWindowTest, MovingBackCutsTheFileAndErasesTheSweepBeyond) {
    BoardRig rig({4, 5}, 1000, 2000);
    auto window = MakeWindow(rig.File.get(), SweepGraphType);
    const QImage frame = StartAndDraw(rig, *window, 1500);
    window->PauseDisplay(true);
    // Window and board are both halted before the file is cut, so no new frames arrive during the
    // move.
    rig.Board->Pause();

    window->SetFileOffset(500);
    // DataEnd counts the values of both channels, so 500 frames are 1000 values.
    EXPECT_EQ(rig.File->DataEnd() / 2, 500u);
    const QImage cut = Picture(*window);
    acqtest::SavePng(cut, "realtime_sweep_moved_back.png");
    // Columns right of frame 500 (a quarter of the data area) show the
    // empty frame again.
    const int x500 = 60 + (kWidth - 60) / 4;
    auto [first, last] = ChangedColumns(frame, cut);
    EXPECT_GE(first, 55);
    // 60 + 540 / 4 = 195, so ink may reach column 201 at most. Before the cut the 1500 frames
    // reached about column 465.
    EXPECT_LE(last, x500 + 6);
}

TEST_F(RealTimeWindowTest, TheTimerPromptRetriesAndCancelStillDrawsOnWmTimer) {
    BoardRig rig({4, 5}, 1000, 2000);
    // Has to exist before StartDisplay, which brings up the prompts itself; the answers are used
    // in the order they were queued.
    win::MessageBoxRecorder boxes;
    boxes.QueueAnswer(IDRETRY);
    boxes.QueueAnswer(IDCANCEL);
    auto window = MakeWindow<TimerlessWindow>(rig.File.get(), SweepGraphType);
    window->StartDisplay(false);

    ASSERT_EQ(boxes.Count(), 2u);
    for (const auto& box : boxes.Boxes()) {
        EXPECT_EQ(
            box.text,
            "System unable to start real-time display: no system timers currently available.");
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.type & MB_TYPEMASK, static_cast<UINT>(MB_RETRYCANCEL));
    }
    // The first attempt fails and Retry makes the second; that fails too, and Cancel ends the
    // trying.
    EXPECT_EQ(window->Attempts, 2);
    EXPECT_FALSE(window->HasPreciseTimer());
    EXPECT_TRUE(window->HasFallbackTimer());
    EXPECT_TRUE(window->IsRunning());

    // The WM_TIMER timer draws what the board writes.
    const QImage before = Picture(*window);
    rig.Advance(500);
    // No call to UpdateDisplay here: the drawing has to come from the timer's own messages while
    // events run.
    acqtest::RunEvents(200);
    EXPECT_NE(ChangedColumns(before, Picture(*window)).first, -1);

    // The end stops it too.
    window->EndDisplay();
    acqtest::RunEvents(120);
    EXPECT_FALSE(window->HasFallbackTimer());
}

TEST_F(RealTimeWindowTest, ASecondAttemptThatFindsATimerRunsThePreciseTick) {
    BoardRig rig({4, 5}, 1000, 2000);
    win::MessageBoxRecorder boxes;
    boxes.QueueAnswer(IDRETRY);
    auto window = MakeWindow<TimerlessWindow>(rig.File.get(), SweepGraphType);
    // Must be set before StartDisplay. The first attempt uses up the one failure, so Retry finds a
    // timer and no second prompt appears.
    window->Failures = 1;
    window->StartDisplay(false);
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_TRUE(window->HasPreciseTimer());
    EXPECT_FALSE(window->HasFallbackTimer());
}

TEST_F(RealTimeWindowTest, ThePreciseTickDrawsOnTheEventLoop) {
    BoardRig rig({4, 5}, 1000, 2000);
    auto window = MakeWindow(rig.File.get(), SweepGraphType);
    window->StartDisplay(false);
    const QImage before = Picture(*window);
    rig.Advance(400);
    acqtest::ManualClock::Advance(400);
    // The first tick takes the 400 ms; the clock stands still for the others.
    EXPECT_TRUE(acqtest::RunEventsUntil([&] {
        // A zero LastElapsed alone proves nothing, as it may also stand before the first tick. The
        // changed picture shows that the tick with the 400 ms has been.
        return window->LastElapsed() == 0 && ChangedColumns(before, Picture(*window)).first != -1;
    }));
}

TEST_F(RealTimeWindowTest, RestartingDrawsAgainFromTheFileStart) {
    BoardRig rig({4, 5}, 1000, 2000);
    auto window = MakeWindow(rig.File.get(), SweepGraphType);
    const QImage frame = StartAndDraw(rig, *window, 1500);
    // The file is started over before the display, so the window finds it empty when it begins
    // again.
    rig.Board->Restart();
    window->ReStartDisplay(true);
    // The sweep starts afresh: the drawn frames are gone.
    EXPECT_EQ(ChangedColumns(frame, Picture(*window)).first, -1);
    rig.Advance(200);
    window->UpdateDisplay();
    auto [first, last] = ChangedColumns(frame, Picture(*window));
    EXPECT_NE(first, -1);
    // 200 of 2000 frames are a tenth: 60 + 54 + 6 = 120. Ink left from the 1500 frames before
    // would reach much further right.
    EXPECT_LE(last, 60 + (kWidth - 60) / 10 + 6);
}

TEST_F(RealTimeWindowTest, AnXYGraphOfAVelocityRecordingShowsVelocity) {
    struct Case {
        EGNFunctionType Function;
        bool Velocity;
    };
    for (const Case& c : {Case{5, true}, Case{1, false}, Case{2, false}, Case{3, false}}) {
        BoardRig rig({0, 1, 3}, 1000, 2000);
        // Set before StartDisplay, which builds the graph; whether the graph has a velocity
        // channel depends on this value.
        rig.File->EGNFunction(c.Function);
        rig.File->EnableTranslationData();
        auto window = MakeWindow(rig.File.get(), XYGraphType);
        window->StartDisplay(false);
        auto* graph = dynamic_cast<TXYGraph*>(window->GetGraph());
        ASSERT_NE(graph, nullptr);
        EXPECT_EQ(graph->VelocityChannel() != nullptr, c.Velocity) << c.Function;
        // Only the velocity case is also drawn; for the other functions the missing velocity
        // channel is the whole check.
        if (c.Function == 5) {
            const QImage frame = Picture(*window);
            rig.Advance(1000);
            acqtest::ManualClock::Advance(1000);
            window->UpdateDisplay();
            const QImage drawn = Picture(*window);
            acqtest::SavePng(drawn, "realtime_xy_velocity_mid_recording.png");
            EXPECT_NE(ChangedColumns(frame, drawn).first, -1);
        }
    }
}
