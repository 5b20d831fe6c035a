// The paint flow of a window: invalidating queues one paint step, which
// paints the back buffer outside Qt's paint event and then shows it; a
// widget grabbed before that step still shows fresh pixels; a long paint
// can show what it has drawn so far with DispatchPaintMessage.

#include "TestSupport.h"

#include "platform/owl/DC.h"
#include "platform/owl/Window.h"
#include "platform/owl/WindowPicture.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace OWL;

namespace {

// Fills its client area with one colour and records every paint.
class RecordingWindow : public TWindow {
public:
    RecordingWindow() : TWindow(nullptr, "Paint flow") {
        Attr.X = 0;
        Attr.Y = 0;
        Attr.W = 200;
        Attr.H = 100;
        Attr.Style |= WS_VISIBLE;
        SetBkgndColor(TColor(216, 216, 216));
    }

    void Paint(TDC& dc, bool, TRect& rect) override {
        ++Paints;
        PaintedSizes.push_back(GetClientRect().Size());
        ++Depth;
        MaxDepth = std::max(MaxDepth, Depth);
        LastRect = rect;
        InQtPaintEvent = GetWidget()->testAttribute(Qt::WA_WState_InPaintEvent);
        if (During) {
            During(dc);
        } else {
            TBrush brush(Fill);
            dc.FillRect(GetClientRect(), brush);
        }
        --Depth;
    }

    int Paints = 0;
    std::vector<TSize> PaintedSizes; // the client size at each paint
    int Depth = 0;
    int MaxDepth = 0;
    TRect LastRect;
    bool InQtPaintEvent = false;
    TColor Fill = TColor(0, 128, 0);
    std::function<void(TDC&)> During; // replaces the fill when set
};

// Creates the window and lets its first paint run.
void Open(RecordingWindow& window) {
    ASSERT_TRUE(window.Create());
    owltest::Drain();
    window.UpdateWindow();
    owltest::Drain();
}

// What the screen shows of a top-level window (not a render of the widget).
QImage OnScreen(const TWindow& window) {
    QWidget* widget = window.GetWidget();
    return widget->screen()->grabWindow(widget->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(PaintFlowTest, ABurstOfInvalidationsPaintsOnceOutsideQtsPaintEvent) {
    RecordingWindow window;
    Open(window);
    const int before = window.Paints;

    window.InvalidateRect(TRect(10, 10, 20, 20), false);
    window.InvalidateRect(TRect(50, 40, 60, 60), false);
    ::InvalidateRect(window.GetHandle(), nullptr, FALSE);
    EXPECT_EQ(window.Paints, before); // nothing paints at once
    owltest::Drain();
    EXPECT_EQ(window.Paints, before + 1);
    EXPECT_EQ(window.LastRect, TRect(0, 0, 200, 100));
    EXPECT_FALSE(window.InQtPaintEvent);
    EXPECT_EQ(qRgb(0, 128, 0), OnScreen(window).pixel(100, 50));

    // Resizing paints once too.
    window.SetWindowPos(nullptr, 0, 0, 240, 120, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    window.InvalidateRect(TRect(0, 0, 5, 5), true);
    owltest::Drain();
    EXPECT_EQ(window.Paints, before + 2);
    EXPECT_EQ(window.LastRect, TRect(0, 0, 240, 120));
}

TEST(PaintFlowTest, ShrinkingLeavesNothingMarkedOutsideTheNewSize) {
    RecordingWindow window;
    Open(window);
    window.SetRedraw(false); // the larger size is never painted
    window.SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    window.SetWindowPos(nullptr, 0, 0, 200, 100, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    window.SetRedraw(true);
    window.UpdateWindow();
    EXPECT_EQ(window.LastRect, TRect(0, 0, 200, 100));
}

TEST(PaintFlowTest, AWindowShownMaximisedPaintsOnceAtTheSizeTheWindowSystemGivesIt) {
    // The window system gives a window shown maximised its size after the
    // show: the paint step queued by the show waits until the window is on
    // screen, and the window is painted at its maximised size only.
    RecordingWindow window;
    window.Attr.Style &= ~WS_VISIBLE;
    ASSERT_TRUE(window.Create());
    window.GetWidget()->showMaximized();
    window.Invalidate(true);
    owltest::Drain();

    const QSize available = window.GetWidget()->screen()->availableGeometry().size();
    ASSERT_EQ(window.PaintedSizes.size(), 1u);
    EXPECT_GT(window.PaintedSizes.front().cx, available.width() / 2);
    EXPECT_GT(window.PaintedSizes.front().cy, available.height() / 2);
    EXPECT_EQ(OnScreen(window).pixel(20, 20), qRgb(0, 128, 0));
}

TEST(PaintFlowTest, GrabAndPrintWindowPaintWhatIsDueFirst) {
    RecordingWindow window;
    Open(window);
    const int before = window.Paints;

    window.Fill = TColor(0, 0, 200);
    window.Invalidate(false);
    const QImage grabbed = window.GetWidget()->grab().toImage();
    EXPECT_EQ(grabbed.pixel(100, 50), qRgb(0, 0, 200));
    EXPECT_EQ(window.Paints, before + 1);
    owltest::Drain();
    EXPECT_EQ(window.Paints, before + 1); // the queued step found nothing left to paint

    window.Fill = TColor(200, 0, 0);
    window.Invalidate(false);
    owltest::Canvas canvas(200, 100);
    ASSERT_TRUE(PrintWindow(window.GetHandle(), canvas.Dc, 0));
    EXPECT_EQ(canvas.At(100, 50), RGB(200, 0, 0));
    EXPECT_EQ(window.Paints, before + 2);
}

TEST(PaintFlowTest, APaintAskedForDuringAPaintRunsAfterIt) {
    RecordingWindow window;
    Open(window);
    const int before = window.Paints;
    bool again = true;
    window.During = [&](TDC& dc) {
        TBrush brush(TColor(0, 128, 0));
        dc.FillRect(TRect(0, 0, 200, 100), brush);
        if (again) {
            again = false;
            window.InvalidateRect(TRect(0, 0, 10, 10), false);
            window.UpdateWindow(); // not run inside this paint
        }
    };
    window.Invalidate(false);
    window.UpdateWindow();
    EXPECT_EQ(window.Paints, before + 1);
    owltest::Drain();
    EXPECT_EQ(window.Paints, before + 2); // the area invalidated during the paint
    EXPECT_EQ(window.LastRect, TRect(0, 0, 10, 10));
    EXPECT_EQ(window.MaxDepth, 1);
    owltest::Drain();
    EXPECT_EQ(window.Paints, before + 2);
}

TEST(PaintFlowTest, AHandlerThatDoesNotBeginPaintingKeepsWhatIsInvalidatedMeanwhile) {
    // WM_PAINT handled without BeginPaint: the area invalid when it began is
    // validated, the area invalidated during it is not.
    struct NoBeginPaint : RecordingWindow {
        void EvPaint() override {
            ++Handled;
            if (Handled == 1) {
                InvalidateRect(TRect(0, 0, 10, 10), false);
            }
        }
        int Handled = 0;
    } window;
    ASSERT_TRUE(window.Create());
    window.UpdateWindow();
    EXPECT_EQ(window.Handled, 1);
    owltest::Drain();
    EXPECT_EQ(window.Handled, 2);
    owltest::Drain();
    EXPECT_EQ(window.Handled, 2);
}

TEST(PaintFlowTest, APaintShowsWhatItHasDrawnWhenItDispatchesItsPaintMessage) {
    RecordingWindow window;
    Open(window);
    QImage beforePresent;
    QImage afterPresent;
    BOOL presented = FALSE;
    BOOL presentedAgain = TRUE;
    window.During = [&](TDC& dc) {
        TBrush red(TColor(200, 0, 0));
        dc.FillRect(TRect(0, 0, 100, 100), red);
        beforePresent = OnScreen(window);
        presented = DispatchPaintMessage(window.GetHandle());
        afterPresent = OnScreen(window);
        presentedAgain = DispatchPaintMessage(window.GetHandle()); // nothing new
        TBrush blue(TColor(0, 0, 200));
        dc.FillRect(TRect(100, 0, 200, 100), blue);
    };
    window.Invalidate(false);
    window.UpdateWindow();
    EXPECT_TRUE(presented);
    EXPECT_FALSE(presentedAgain);
    EXPECT_EQ(beforePresent.pixel(50, 50), qRgb(0, 128, 0)); // still the last picture
    EXPECT_EQ(afterPresent.pixel(50, 50), qRgb(200, 0, 0)); // the first half shows
    EXPECT_EQ(afterPresent.pixel(150, 50), qRgb(0, 128, 0)); // the second is not drawn yet
    owltest::Drain();
    const QImage after = OnScreen(window);
    EXPECT_EQ(after.pixel(50, 50), qRgb(200, 0, 0));
    EXPECT_EQ(after.pixel(150, 50), qRgb(0, 0, 200));
}

TEST(PaintFlowTest, DispatchingPaintMessagesOutsideAPaintPaintsAndShowsAtOnce) {
    RecordingWindow window;
    Open(window);
    const int before = window.Paints;
    EXPECT_FALSE(DispatchPaintMessage(window.GetHandle())); // nothing to paint or show
    window.Fill = TColor(200, 0, 0);
    window.Invalidate(false);
    EXPECT_TRUE(DispatchPaintMessage(window.GetHandle()));
    EXPECT_EQ(window.Paints, before + 1);
    EXPECT_EQ(OnScreen(window).pixel(100, 50), qRgb(200, 0, 0));

    // Drawing with a client DC shows as well.
    {
        TClientDC dc(window);
        TBrush blue(TColor(0, 0, 200));
        dc.FillRect(TRect(0, 0, 20, 20), blue);
    }
    EXPECT_TRUE(DispatchPaintMessage(window.GetHandle()));
    EXPECT_EQ(OnScreen(window).pixel(10, 10), qRgb(0, 0, 200));
    EXPECT_EQ(window.Paints, before + 1);
    EXPECT_FALSE(DispatchPaintMessage(nullptr));
}

TEST(PaintFlowTest, APaintInsideQtsPaintEventDoesNotPresentMidway) {
    RecordingWindow window;
    Open(window);
    BOOL presented = TRUE;
    window.During = [&](TDC& dc) {
        TBrush red(TColor(200, 0, 0));
        dc.FillRect(TRect(0, 0, 200, 100), red);
        presented = DispatchPaintMessage(window.GetHandle());
    };
    window.Invalidate(false);
    const QImage grabbed = window.GetWidget()->grab().toImage(); // runs the paint in paintEvent
    EXPECT_TRUE(window.InQtPaintEvent);
    EXPECT_FALSE(presented);
    EXPECT_EQ(grabbed.pixel(100, 50), qRgb(200, 0, 0));
}

TEST(PaintFlowTest, ThePaintDcKnowsItsWindow) {
    RecordingWindow window;
    Open(window);
    HWND seen = nullptr;
    window.During = [&](TDC& dc) { seen = dc.GetWindow(); };
    window.Invalidate(false);
    window.UpdateWindow();
    EXPECT_EQ(seen, window.GetHandle());
    EXPECT_EQ(TClientDC(window).GetWindow(), window.GetHandle());
    EXPECT_EQ(TMemoryDC().GetWindow(), nullptr);
}

} // namespace
