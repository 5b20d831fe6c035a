// The scroll-bar control: what the user does with it moves its thumb by its
// own rule and reaches the parent as the control's notification with the
// scroll code; what the program sets notifies nobody.

#include "TestSupport.h"

#include "platform/owl/ScrollBar.h"

#include <QScrollBar>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace OWL;

namespace {

// A window that keeps every scroll code its scroll bar 1667 reports, with
// the bar's position at that moment.
class ScrollOwner : public TWindow {
public:
    // The scroll bar's id, 1667, has to match the one in the response table below; with another
    // number the handler would not be called and Heard would stay empty. The last argument, false,
    // makes the bar vertical.
    ScrollOwner() : TWindow(nullptr, "Scroll owner") {
        Attr.W = 200;
        Attr.H = 200;
        Bar = new TScrollBar(this, 1667, 10, 10, 16, 60, false);
    }

    static const TResponseTable<ScrollOwner> ResponseTable;
    const TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // The position is read while the notification is being handled, so an entry shows whether the
    // thumb had already moved when the parent was told.
    void EvBar(UINT code) { Heard.emplace_back(code, Bar->GetPosition()); }

    TScrollBar* Bar;
    std::vector<std::pair<UINT, int>> Heard;
};

const TResponseTable<ScrollOwner> ScrollOwner::ResponseTable{
    {&TWindow::ResponseTable}, {OnChildNotifyAllCodes(1667, &ScrollOwner::EvBar)}};

// Gives null when the bar's widget is not a QScrollBar. The tests dereference the result directly,
// so they call this only after Create has succeeded.
QScrollBar* QtBar(TScrollBar& bar) {
    return qobject_cast<QScrollBar*>(bar.GetWidget());
}

TEST(ScrollBarTest, EachUserActionMovesTheThumbByItsOwnRuleThenTellsTheParent) {
    struct Case {
        QAbstractSlider::SliderAction action;
        int start;
        UINT code;
        int after;
    };
    // The expected values rest on the bar's defaults: range 0 to 100, a line of 1 and a page of
    // 10. From 50, a page up gives 50 - 10 = 40.
    const Case cases[] = {
        {QAbstractSlider::SliderSingleStepSub, 50, SB_LINEUP, 49},
        {QAbstractSlider::SliderSingleStepAdd, 50, SB_LINEDOWN, 51},
        {QAbstractSlider::SliderPageStepSub, 50, SB_PAGEUP, 40},
        {QAbstractSlider::SliderPageStepAdd, 50, SB_PAGEDOWN, 60},
        {QAbstractSlider::SliderToMinimum, 50, SB_TOP, 0},
        {QAbstractSlider::SliderToMaximum, 50, SB_BOTTOM, 100},
        // An arrow at its own end still reports, and the thumb stays.
        {QAbstractSlider::SliderSingleStepSub, 0, SB_LINEUP, 0},
        {QAbstractSlider::SliderSingleStepAdd, 100, SB_LINEDOWN, 100},
    };
    // Each case gets an owner of its own, so neither the position nor the codes heard carry over
    // from the case before.
    for (const Case& c : cases) {
        ScrollOwner owner;
        ASSERT_TRUE(owner.Create());
        EXPECT_FALSE(owner.Bar->IsHorizontal());
        EXPECT_EQ(QtBar(*owner.Bar)->orientation(), Qt::Vertical);
        owner.Bar->SetPosition(c.start);
        ASSERT_TRUE(owner.Heard.empty()) << "setting the position notifies nobody";
        QtBar(*owner.Bar)->triggerAction(c.action);
        // One action brings two notifications: its own code, then SB_ENDSCROLL, both with the
        // thumb already at its new place. The count is asserted because the next lines index both
        // entries.
        ASSERT_EQ(owner.Heard.size(), 2u) << c.code;
        EXPECT_EQ(owner.Heard[0], std::make_pair(c.code, c.after));
        EXPECT_EQ(owner.Heard[1], std::make_pair(SB_ENDSCROLL, c.after));
        EXPECT_EQ(owner.Bar->GetPosition(), c.after);
        EXPECT_EQ(QtBar(*owner.Bar)->value(), c.after);
    }
}

TEST(ScrollBarTest, RangeAndMagnitudesBoundThePosition) {
    ScrollOwner owner;
    // Line size and range are set before the widget exists, so this also checks that Create keeps
    // them.
    owner.Bar->LineMagnitude = 3;
    owner.Bar->SetRange(1, 9);
    ASSERT_TRUE(owner.Create());
    int minimum = 0;
    int maximum = 0;
    owner.Bar->GetRange(minimum, maximum);
    EXPECT_EQ(minimum, 1);
    EXPECT_EQ(maximum, 9);
    EXPECT_EQ(owner.Bar->GetPosition(), 1) << "kept within the range";
    // One line is now 3, so the position goes from 1 to 4. The thumb position 20 further down is
    // cut to the maximum, 9.
    owner.Bar->Scroll(SB_LINEDOWN);
    EXPECT_EQ(owner.Bar->GetPosition(), 4);
    owner.Bar->Scroll(SB_THUMBPOSITION, 20);
    EXPECT_EQ(owner.Bar->GetPosition(), 9);
    // The range becomes 5 to 5, which pulls the position from 9 down to 5 without a notification.
    owner.Bar->SetRange(5, 2);
    owner.Bar->GetRange(minimum, maximum);
    EXPECT_EQ(maximum, 5) << "a maximum below the minimum is the minimum";
    EXPECT_EQ(owner.Bar->GetPosition(), 5);
    EXPECT_EQ(QtBar(*owner.Bar)->maximum(), 5);
    // Only the two Scroll calls were heard: called directly, Scroll adds no SB_ENDSCROLL. The
    // second entry holds the limited position 9, not the 20 asked for.
    ASSERT_EQ(owner.Heard.size(), 2u);
    EXPECT_EQ(owner.Heard[0], std::make_pair(SB_LINEDOWN, 4));
    EXPECT_EQ(owner.Heard[1], std::make_pair(SB_THUMBPOSITION, 9));
}

TEST(ScrollBarTest, AHorizontalBarAndAnUnansweredParent) {
    // A plain TWindow has no response entry for id 5, yet the bar still moves its own thumb from 0
    // to 1.
    TWindow owner(nullptr, "Plain owner");
    auto* bar = new TScrollBar(&owner, 5, 0, 0, 80, 16, true);
    ASSERT_TRUE(owner.Create());
    EXPECT_TRUE(bar->IsHorizontal());
    EXPECT_EQ(QtBar(*bar)->orientation(), Qt::Horizontal);
    EXPECT_STREQ(bar->GetClassName(), "SCROLLBAR");
    QtBar(*bar)->triggerAction(QAbstractSlider::SliderSingleStepAdd); // nobody listens: no harm
    EXPECT_EQ(bar->GetPosition(), 1);
}

} // namespace
