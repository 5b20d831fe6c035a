// The filter slider: its keys, the keys it hands on, and its notifications.

#include "app/acquisition/EGNSlider.h"

#include "tests/app/acquisition/JawTrackerTestSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <QSlider>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace OWL;

namespace {

// The slider's parent: keeps the scroll notifications.
class SliderParent : public TWindow {
public:
    using TWindow::TWindow;
    // Keeps code and position in order of arrival, so a test can compare the whole sequence.
    void EvHScroll(UINT code, UINT position, HWND) override {
        Scrolls.emplace_back(code, position);
    }
    std::vector<std::pair<UINT, UINT>> Scrolls;
};

// The window the other keys belong to (the bite-registration view).
class KeyWindow : public TWindow {
public:
    using TWindow::TWindow;
    void EvKeyDown(UINT key, UINT, UINT) override { Keys.push_back(key); }
    std::vector<UINT> Keys;
};

// Parent receives the slider's scroll notifications and Receiver the keys it hands on, so each
// test can check that a key reached one and not the other.
class EGNSliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        Parent.Attr.W = 300;
        Parent.Attr.H = 80;
        Receiver.Attr.W = 10;
        Receiver.Attr.H = 10;
        // The slider must exist before Parent.Create, because the fixture never creates the
        // slider's window itself.
        Slider = new TEGNSlider(&Parent, &Receiver, 500, 10, 10, 200, 30);
        ASSERT_TRUE(Parent.Create());
        ASSERT_TRUE(Receiver.Create());
        // Starting at 4 in a range of 0 to 8 leaves room both ways, so a step or a jump to an end
        // shows as a changed position.
        Slider->SetRange(0, 8);
        Slider->SetPosition(4);
    }

    SliderParent Parent{nullptr};
    KeyWindow Receiver{nullptr};
    TEGNSlider* Slider = nullptr;
};

TEST_F(EGNSliderTest, ArrowAndPageKeysMoveTheSliderAndNotifyTheParent) {
    EXPECT_TRUE(Parent.Scrolls.empty()); // the program's own position is no scroll
    QTest::keyClick(Slider->GetWidget(), Qt::Key_Right);
    EXPECT_EQ(Slider->GetPosition(), 5);
    QTest::keyClick(Slider->GetWidget(), Qt::Key_Home);
    EXPECT_EQ(Slider->GetPosition(), 0);
    // Each key gives two notifications, the move and then the end of the scroll, both with the new
    // position: Right goes from 4 to 5, Home from 5 to 0.
    const std::vector<std::pair<UINT, UINT>> expected{
        {SB_LINEDOWN, 5}, {SB_ENDSCROLL, 5}, {SB_TOP, 0}, {SB_ENDSCROLL, 0}};
    EXPECT_EQ(Parent.Scrolls, expected);
    EXPECT_TRUE(Receiver.Keys.empty());
}

TEST_F(EGNSliderTest, OtherKeysActAsIfTheViewHadThem) {
    QTest::keyClick(Slider->GetWidget(), Qt::Key_M);
    QTest::keyClick(Slider->GetWidget(), Qt::Key_Space);
    QTest::keyClick(Slider->GetWidget(), Qt::Key_F4);
    // The keys arrive as Windows virtual-key codes, where a letter's code is its capital, in the
    // order they were typed.
    EXPECT_EQ(Receiver.Keys, (std::vector<UINT>{'M', VK_SPACE, VK_F4}));
    // A key that is handed on must not move the slider or notify the parent as well.
    EXPECT_EQ(Slider->GetPosition(), 4);
    EXPECT_TRUE(Parent.Scrolls.empty());
}

TEST_F(EGNSliderTest, SliderPicture) {
    const QImage picture = acquisitiontest::SaveWindowPicture(*Slider, "filter-slider.png");
    EXPECT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), 200);
    // The groove and thumb leave something other than the background.
    const QColor background = picture.pixelColor(1, 1);
    // The background is sampled from the picture itself, so the check does not depend on
    // particular widget colours.
    EXPECT_TRUE(acquisitiontest::HasColour(picture, QRect(0, 0, 200, 30),
                                           [&](QColor c) { return c != background; }));
}

} // namespace
