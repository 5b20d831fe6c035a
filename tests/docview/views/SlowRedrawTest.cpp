// A slow redraw of the sweep view runs from a timer into the view's back
// buffer: the paint returns at once, the trace grows tick by tick while
// the program handles its other events, Escape ends it at once, and the
// view may be closed while it runs.

#include "tests/docview/views/ViewTestSupport.h"

#include "docview/DataChannel.h"
#include "docview/DocViewModule.h"
#include "docview/SweepGraph.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace viewtest;
using docviewtest::RecordingOptions;

namespace {

class SlowRedrawTest : public ViewTest {
protected:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 300;

    // A muscle sweep of `frames` at 1000 Hz, 600 x 300 pixels, shown on the
    // screen and painted once at normal speed.
    SweepProbe* Open(unsigned int frames) {
        RecordingOptions options;
        options.frames = frames;
        options.jaw = false;
        SweepProbe* view = OpenSweep(options, kWidth, kHeight);
        if (view) {
            view->GetWidget()->window()->show();
            docviewtest::ProcessEvents();
            Repaint(*view);
        }
        return view;
    }

    // Trace pixels of the first muscle channel between two columns.
    static int Trace(SweepProbe& view, int from, int to) {
        const OWL::TColor colour = view.Graph->GetDataChannel(4)->PlotColor();
        return Count(view, colour, QRect(from, 0, to - from, kHeight));
    }

    // Starts a slow redraw at 1/8 speed and paints: the pass begins.
    static void StartEighthSpeed(SweepProbe& view) {
        view.SendMessage(WM_COMMAND, clydocvw::CM_SLOW8);
        view.UpdateWindow();
    }
};

TEST_F(SlowRedrawTest, TheTraceGrowsTickByTickWhileThePaintHasReturned) {
    SweepProbe* view = Open(3000); // 3 s: 24 s at 1/8 speed
    ASSERT_NE(view, nullptr);
    const int whole = Trace(*view, 70, kWidth);
    ASSERT_GT(whole, 500);

    StartEighthSpeed(*view);
    // The paint is over, the drawing goes on from the timer.
    EXPECT_TRUE(view->SlowDrawing.IsRunning());
    EXPECT_TRUE(view->SlowRedraw);
    const int first = Trace(*view, 70, kWidth);
    EXPECT_LT(first, 60) << "the paint draws only the first columns";

    // Later ticks add columns to the back buffer, from the left.
    ASSERT_TRUE(WaitFor([&] { return Trace(*view, 70, kWidth) > first + 20; }));
    const int later = Trace(*view, 70, kWidth);
    ASSERT_TRUE(WaitFor([&] { return Trace(*view, 70, kWidth) > later + 20; }));
    EXPECT_EQ(Trace(*view, 300, kWidth), 0) << "the right half is hours away";
    EXPECT_TRUE(view->SlowDrawing.IsRunning());
    EXPECT_TRUE(view->SlowRedraw);
}

TEST_F(SlowRedrawTest, OtherEventsAreHandledWhileTheDrawingRuns) {
    SweepProbe* view = Open(3000);
    ASSERT_NE(view, nullptr);
    StartEighthSpeed(*view);
    bool handled = false;
    bool drawingMeanwhile = false;
    QTimer::singleShot(30, [&] {
        handled = true;
        drawingMeanwhile = view->SlowDrawing.IsRunning();
    });
    bool posted = false;
    ASSERT_TRUE(view->PostMessage(WM_NULL));
    QTimer::singleShot(0, [&] { posted = true; });
    ASSERT_TRUE(WaitFor([&] { return handled && posted; }));
    EXPECT_TRUE(drawingMeanwhile);
    EXPECT_TRUE(view->SlowDrawing.IsRunning());
}

TEST_F(SlowRedrawTest, EscapeEndsTheDrawingAtOnceAndTheWholeTraceFollows) {
    SweepProbe* view = Open(3000);
    ASSERT_NE(view, nullptr);
    const int whole = Trace(*view, 70, kWidth);
    StartEighthSpeed(*view);
    const int first = Trace(*view, 70, kWidth);
    ASSERT_TRUE(WaitFor([&] { return Trace(*view, 70, kWidth) > first; }));

    PressKey(*view, Qt::Key_Escape);
    EXPECT_FALSE(view->SlowDrawing.IsRunning());
    EXPECT_FALSE(view->SlowRedraw);
    EXPECT_FALSE(view->SlowRepeat);
    // The next paint draws the whole trace at once.
    Repaint(*view);
    EXPECT_FALSE(view->SlowDrawing.IsRunning());
    EXPECT_EQ(Trace(*view, 70, kWidth), whole);
}

TEST_F(SlowRedrawTest, APassRunsToTheEndAndThenPaintsNormallyUnlessItRepeats) {
    SweepProbe* view = Open(200); // 0.2 s at normal speed
    ASSERT_NE(view, nullptr);
    const int whole = Trace(*view, 70, kWidth);
    view->SendMessage(WM_COMMAND, clydocvw::CM_SLOW1);
    view->UpdateWindow();
    ASSERT_TRUE(view->SlowDrawing.IsRunning());
    ASSERT_TRUE(WaitFor([&] { return !view->SlowDrawing.IsRunning(); }));
    EXPECT_FALSE(view->SlowRedraw);
    Repaint(*view);
    EXPECT_FALSE(view->SlowDrawing.IsRunning()) << "back to normal drawing";
    EXPECT_EQ(Trace(*view, 70, kWidth), whole);

    // With Control held, a pass that ends starts the next one, until Escape.
    HoldKey(*view, Qt::Key_Control, true);
    view->SendMessage(WM_COMMAND, clydocvw::CM_SLOW1);
    HoldKey(*view, Qt::Key_Control, false);
    ASSERT_TRUE(view->SlowRepeat);
    view->UpdateWindow();
    // The pass completes the trace; the next one starts it again from the left.
    ASSERT_TRUE(WaitFor([&] { return Trace(*view, 70, kWidth) > whole * 9 / 10; }));
    ASSERT_TRUE(WaitFor([&] { return Trace(*view, 70, kWidth) < whole / 2; }));
    EXPECT_TRUE(view->SlowDrawing.IsRunning());
    EXPECT_TRUE(view->SlowRedraw);
    PressKey(*view, Qt::Key_Escape);
    EXPECT_FALSE(view->SlowDrawing.IsRunning());
    Repaint(*view);
    EXPECT_FALSE(view->SlowDrawing.IsRunning());
}

TEST_F(SlowRedrawTest, ANewPaintStartsTheDrawingAgain) {
    SweepProbe* view = Open(3000);
    ASSERT_NE(view, nullptr);
    StartEighthSpeed(*view);
    const int first = Trace(*view, 70, kWidth);
    ASSERT_TRUE(WaitFor([&] { return Trace(*view, 70, kWidth) > first + 20; }));
    // A resize builds a new graph: its paint begins a new slowed pass from
    // the left, and the old one draws no more.
    SizeClient(*view, kWidth, kHeight - 20);
    Repaint(*view);
    EXPECT_TRUE(view->SlowDrawing.IsRunning());
    EXPECT_LT(Trace(*view, 70, kWidth), first + 20);
}

TEST_F(SlowRedrawTest, ACopyDuringTheDrawingLeavesTheWindowWhole) {
    SweepProbe* view = Open(3000);
    ASSERT_NE(view, nullptr);
    const int whole = Trace(*view, 70, kWidth);
    StartEighthSpeed(*view);
    view->SendMessage(WM_COMMAND, 24323); // copy: drawn at once on a bitmap
    ASSERT_TRUE(WaitFor(
        [&] { return !view->SlowDrawing.IsRunning() && Trace(*view, 70, kWidth) == whole; }));
    EXPECT_FALSE(view->SlowRedraw);
}

TEST_F(SlowRedrawTest, ClosingTheViewWhileItDrawsEndsTheDrawing) {
    SweepProbe* view = Open(3000);
    ASSERT_NE(view, nullptr);
    StartEighthSpeed(*view);
    const int first = Trace(*view, 70, kWidth);
    ASSERT_TRUE(WaitFor([&] { return Trace(*view, 70, kWidth) > first; }));
    QPointer<QWidget> widget = view->GetWidget();
    view->GetParentO()->SendMessage(WM_CLOSE);
    ASSERT_TRUE(WaitFor([&] { return widget.isNull(); }));
    // Ticks that would have come find nothing to draw on.
    bool later = false;
    QTimer::singleShot(100, [&] { later = true; });
    EXPECT_TRUE(WaitFor([&] { return later; }));
}

} // namespace
