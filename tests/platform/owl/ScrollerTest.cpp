// Scroll bars and the scroller: content larger than the window scrolls and
// paints shifted; content that fits shows no bar.

#include "TestSupport.h"

#include "platform/owl/Scroller.h"
#include "platform/owl/Window.h"

#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

using namespace OWL;

namespace {

// Draws a 400 x 300 scene: a red square at (300, 200) and a blue one at (0, 0).
class ContentWindow : public TWindow {
public:
    // The scroll-bar styles must be in Attr before Create, as the bars depend on them. With units
    // of 1 by 1, ranges and positions are plain pixels.
    ContentWindow(DWORD bars, long xRange, long yRange) : TWindow(nullptr, "content") {
        Attr.Style |= bars;
        Attr.W = 200;
        Attr.H = 150;
        Attr.X = Attr.Y = 0;
        Scroller = new TScroller(this, 1, 1, xRange, yRange);
    }
    // Draws at fixed content coordinates and never looks at the scroll position; the shift has to
    // be in the TDC already. The rectangle is kept so that a test can check which coordinates it
    // came in.
    void Paint(TDC& dc, bool, TRect& rect) override {
        LastRect = rect;
        TBrush red(TColor(255, 0, 0));
        TBrush blue(TColor(0, 0, 255));
        dc.FillRect(TRect(300, 200, 340, 240), red);
        dc.FillRect(TRect(0, 0, 20, 20), blue);
    }
    // The mask drops the alpha byte, so that a pixel compares equal to plain colour values such as
    // kRed.
    QRgb Pixel(int x, int y) const { return GetBackBuffer()->pixel(x, y) & 0xFFFFFF; }
    // Gives null when the window has no bar in that direction. One test relies on this to tell a
    // bar that was never made from one that is merely hidden.
    QScrollBar* Bar(Qt::Orientation orientation) const {
        for (QScrollBar* bar : GetWidget()->findChildren<QScrollBar*>()) {
            if (bar->orientation() == orientation) {
                return bar;
            }
        }
        return nullptr;
    }
    TRect LastRect;
};

constexpr QRgb kRed = 0xFF0000;
constexpr QRgb kBlue = 0x0000FF;

TEST(ScrollerTest, OverflowingContentScrollsAndPaintsShifted) {
    ContentWindow window(WS_HSCROLL | WS_VSCROLL, 240, 150);
    ASSERT_TRUE(window.Create());
    owltest::Drain();
    EXPECT_TRUE(window.IsScrollBarVisible(SB_HORZ));
    EXPECT_TRUE(window.IsScrollBarVisible(SB_VERT));
    // The bars take their room from the client area.
    const TRect client = window.GetClientRect();
    const QWidget& widget = *window.GetWidget();
    // The vertical bar narrows the client area and the horizontal one lowers it. The back buffer
    // follows the client area, not the whole widget.
    EXPECT_EQ(client.Width(), widget.width() - window.Bar(Qt::Vertical)->width());
    EXPECT_EQ(client.Height(), widget.height() - window.Bar(Qt::Horizontal)->height());
    EXPECT_EQ(window.GetBackBuffer()->width(), client.Width());
    window.UpdateWindow();
    EXPECT_EQ(window.Pixel(5, 5), kBlue);

    // Both values lie past the range, so 290 becomes 240 and 190 becomes 150. The red square's
    // corner at (300, 200) then shows at (60, 50), and the pixel tested at (65, 55) lies five
    // pixels inside it.
    window.Scroller->ScrollTo(290, 190);
    window.UpdateWindow();
    EXPECT_EQ(window.Scroller->XPos, 240); // kept inside the range
    EXPECT_EQ(window.Scroller->YPos, 150);
    EXPECT_EQ(window.Pixel(300 - 240 + 5, 200 - 150 + 5), kRed);
    EXPECT_EQ(window.Pixel(5, 5), 0xFFFFFFu); // the blue square scrolled away
    EXPECT_EQ(window.LastRect.left, 240);     // the paint rectangle is in content coordinates
    EXPECT_EQ(window.LastRect.top, 150);
    // The position is held by the scroller, the window and the Qt bar; these two lines check that
    // the latter two followed the scroller.
    EXPECT_EQ(window.GetScrollPos(SB_HORZ), 240);
    EXPECT_EQ(window.Bar(Qt::Vertical)->value(), 150);
}

TEST(ScrollerTest, ContentThatFitsShowsNoBar) {
    // A range of zero and a negative one both mean that there is nothing to scroll, so neither bar
    // shows although both styles are set.
    ContentWindow window(WS_HSCROLL | WS_VSCROLL, 0, -30);
    ASSERT_TRUE(window.Create());
    owltest::Drain();
    EXPECT_FALSE(window.IsScrollBarVisible(SB_HORZ));
    EXPECT_FALSE(window.IsScrollBarVisible(SB_VERT));
    EXPECT_EQ(window.GetClientRect().Width(), window.GetWidget()->width());
    window.Scroller->ScrollBy(10, 10);
    EXPECT_EQ(window.Scroller->XPos, 0);
    EXPECT_EQ(window.Scroller->YPos, 0);

    // A range that grows shows the bar; shrinking to nothing hides it again
    // and scrolls back to the start.
    window.Scroller->SetRange(0, 80);
    window.Scroller->ScrollTo(0, 60);
    EXPECT_TRUE(window.IsScrollBarVisible(SB_VERT));
    EXPECT_FALSE(window.IsScrollBarVisible(SB_HORZ));
    // The position is 60 at this point; with the range gone it has to return to 0, or the content
    // would stay shifted with no bar to bring it back.
    window.Scroller->SetRange(0, 0);
    EXPECT_FALSE(window.IsScrollBarVisible(SB_VERT));
    EXPECT_EQ(window.Scroller->YPos, 0);

    // Without WS_HSCROLL / WS_VSCROLL there are no bars at all.
    ContentWindow plain(0, 100, 100);
    // The ranges of 100 alone do not make bars; the styles decide.
    ASSERT_TRUE(plain.Create());
    EXPECT_FALSE(plain.IsScrollBarVisible(SB_VERT));
    EXPECT_EQ(plain.Bar(Qt::Vertical), nullptr);
}

TEST(ScrollerTest, ScrollBarActionsScrollByLinesPagesAndThumb) {
    ContentWindow window(WS_VSCROLL, 0, 100);
    ASSERT_TRUE(window.Create());
    owltest::Drain();
    TScroller& scroller = *window.Scroller;
    scroller.YLine = 3;
    scroller.YPage = 20;
    QScrollBar& bar = *window.Bar(Qt::Vertical);
    struct Step {
        QAbstractSlider::SliderAction action;
        long expected;
    };
    // The steps build on one another, so their order matters: 0 + 3 = 3, 3 + 20 = 23, 23 - 3 = 20,
    // then the end at 100. A page further stays at 100, a page back gives 80, and the last step
    // returns to 0.
    const Step steps[] = {
        {QAbstractSlider::SliderSingleStepAdd, 3}, {QAbstractSlider::SliderPageStepAdd, 23},
        {QAbstractSlider::SliderSingleStepSub, 20}, {QAbstractSlider::SliderToMaximum, 100},
        {QAbstractSlider::SliderPageStepAdd, 100},  {QAbstractSlider::SliderPageStepSub, 80},
        {QAbstractSlider::SliderToMinimum, 0},
    };
    for (const Step& step : steps) {
        bar.triggerAction(step.action);
        EXPECT_EQ(scroller.YPos, step.expected) << step.action;
        EXPECT_EQ(bar.value(), step.expected) << step.action;
    }
    // Dragging the thumb follows it unless track mode is off.
    window.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 42), 0);
    EXPECT_EQ(scroller.YPos, 42);
    // With track mode off, SB_THUMBTRACK leaves the position at 42, and only SB_THUMBPOSITION, the
    // code for a released thumb, moves it to 10. The low word of the parameter carries the code
    // and the high word the position.
    scroller.TrackMode = false;
    window.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 10), 0);
    EXPECT_EQ(scroller.YPos, 42);
    window.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 10), 0);
    EXPECT_EQ(scroller.YPos, 10);
}

TEST(ScrollerTest, ResizingSetsThePageFromTheClientSize) {
    ContentWindow window(WS_VSCROLL, 0, 100);
    // One vertical unit is now ten pixels, so the page is counted in tens of pixels while the
    // horizontal one stays in single pixels.
    window.Scroller->SetUnits(1, 10);
    ASSERT_TRUE(window.Create());
    window.MoveWindow(0, 0, 300, 209);
    owltest::Drain();
    const TRect client = window.GetClientRect();
    // The division drops the remainder: a client height of 209 would give 210 / 10 - 1 = 20 units.
    // With a unit of 1 the same rule gives (width + 1) - 1, which is the width itself.
    EXPECT_EQ(window.Scroller->YPage, (client.Height() + 1) / 10 - 1);
    EXPECT_EQ(window.Scroller->XPage, client.Width());
}

} // namespace
