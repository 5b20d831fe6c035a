// A slow redraw of the sweep view shows its progress on the screen while
// it runs, and Escape held down still ends it early.

#include "tests/docview/views/ViewTestSupport.h"

#include "docview/DocViewModule.h"

#include <QElapsedTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace viewtest;
using docviewtest::RecordingOptions;

namespace {

// Watches the paint events the view's widget gets while a drawing runs.
class PaintWatcher : public QObject {
public:
    PaintWatcher(SweepProbe& view, std::function<void()> onPresent)
        : View(view), OnPresent(std::move(onPresent)) {
        View.GetWidget()->installEventFilter(this);
    }
    ~PaintWatcher() override {
        if (QWidget* widget = View.GetWidget()) {
            widget->removeEventFilter(this);
        }
    }
    bool eventFilter(QObject*, QEvent* event) override {
        // A paint event while the slowed drawing still runs: the drawing so
        // far reaches the screen.
        if (event->type() == QEvent::Paint && View.SlowRedraw) {
            ++PresentsWhileDrawing;
            if (OnPresent) {
                OnPresent();
            }
        }
        return false;
    }

    int PresentsWhileDrawing = 0;

private:
    SweepProbe& View;
    std::function<void()> OnPresent;
};

class SlowRedrawTest : public ViewTest {
protected:
    // A sweep of `frames` at 1000 Hz, shown on the screen and painted.
    SweepProbe* Open(unsigned int frames) {
        RecordingOptions options;
        options.frames = frames;
        SweepProbe* view = OpenSweep(options, 600, 300);
        if (view) {
            view->GetWidget()->window()->show();
            docviewtest::ProcessEvents();
            Repaint(*view);
        }
        return view;
    }
};

TEST_F(SlowRedrawTest, TheDrawingReachesTheScreenBeforeItEnds) {
    SweepProbe* view = Open(300); // 0.3 s at 1000 Hz
    ASSERT_NE(view, nullptr);
    PaintWatcher watcher(*view, nullptr);
    view->SendMessage(WM_COMMAND, clydocvw::CM_SLOW1);
    ASSERT_TRUE(view->SlowRedraw);
    QElapsedTimer timer;
    timer.start();
    view->UpdateWindow();
    EXPECT_GE(timer.elapsed(), 250);
    EXPECT_FALSE(view->SlowRedraw);
    EXPECT_GE(watcher.PresentsWhileDrawing, 1);
}

TEST_F(SlowRedrawTest, EscapeHeldDownEndsTheDrawing) {
    SweepProbe* view = Open(3000); // 3 s at 1000 Hz
    ASSERT_NE(view, nullptr);
    bool escapeDown = false;
    PaintWatcher watcher(*view, [&] {
        if (!escapeDown) {
            escapeDown = true;
            HoldKey(*view, Qt::Key_Escape, true);
        }
    });
    view->SendMessage(WM_COMMAND, clydocvw::CM_SLOW1);
    QElapsedTimer timer;
    timer.start();
    view->UpdateWindow();
    const qint64 elapsed = timer.elapsed();
    HoldKey(*view, Qt::Key_Escape, false);
    EXPECT_TRUE(escapeDown);
    EXPECT_LT(elapsed, 1500);
    EXPECT_FALSE(view->SlowRedraw);
    EXPECT_FALSE(view->SlowRepeat);
}

} // namespace
