/*
 * Drives a real metronome window and checks where its arrow stands and which pixels it paints. The
 * fixture opens the window in arrow or face mode, starts the display and afterwards restores the
 * global face setting, which the tests change. The tests send positions from 0 to 1 through
 * UpdateDisplay, in one case from a second thread, and wait until the arrow or the mouth has
 * followed. Pixels are read from the back buffer, so a change counts once it has been painted.
 */
#include "views/jva/MetronomeWindow.h"

#include "tests/docview/views/ViewTestSupport.h"
#include "tests/views/jva/ZoomTestSupport.h"

#include "views/jva/JVAViewModule.h"

#include "docview/DisplaySettings.h"

#include <QColor>
#include <QImage>

#include <thread>

namespace {

using viewtest::WaitFor;

TEST(MetronomeFaceFrameTest, ThePositionPicksTheFrame) {
    // The cases fit the position times 7, rounded to the nearest frame: 0.5 gives 3.5 and frame 4,
    // 0.07 gives 0.49 and frame 0, 0.08 gives 0.56 and frame 1.
    const std::pair<float, int> cases[] = {{0.0f, 0}, {1.0f, 7}, {0.5f, 4}, {0.07f, 0}, {0.08f, 1}};
    for (const auto& [position, frame] : cases) {
        EXPECT_EQ(TMetronomeWindow::FaceFrame(position), frame) << position;
    }
}

class MetronomeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        savedFace_ = MetronomeFace();
    }
    void TearDown() override {
        // The window goes first, so that it no longer exists when the setting changes back and the
        // remaining events are processed.
        window_.reset();
        MetronomeFace(savedFace_);
        docviewtest::ProcessEvents();
    }
    TMetronomeWindow& Open(bool face, int width = 200, int height = 400) {
        MetronomeFace(face);
        // On a repeated call the new window is constructed before the assignment destroys the
        // former one; references from earlier calls are invalid from then on.
        window_ = std::make_unique<TMetronomeWindow>(nullptr);
        window_->Attr.W = width;
        window_->Attr.H = height;
        EXPECT_TRUE(window_->Create());
        window_->ShowWindow(SW_SHOW);
        docviewtest::ProcessEvents();
        // Steps move the arrow only while the display is started, so a test can send them as soon
        // as Open returns.
        window_->StartDisplay();
        window_->UpdateWindow();
        return *window_;
    }
    QColor At(int x, int y) const { return QColor(window_->GetBackBuffer()->pixel(x, y)); }
    static QColor Background() {
        const OWL::TColor c = GetBackgroundColor();
        return QColor(c.Red(), c.Green(), c.Blue());
    }
    // Whether the arrow's head covers its upper half (an up arrow) or its
    // lower half (a down arrow) at the arrow's place.
    bool HeadAtTop(const OWL::TPoint& at) const { return At(at.x + 5, at.y + 12) != Background(); }
    // Column 5 is far from the arrow's centre, where the head reaches but the shaft does not. Rows
    // 12 and 19 lie equally far from the middle of the 32 rows.
    bool HeadAtBottom(const OWL::TPoint& at) const {
        return At(at.x + 5, at.y + 19) != Background();
    }

    std::unique_ptr<TMetronomeWindow> window_;
    bool savedFace_ = true;
};

TEST_F(MetronomeWindowTest, StepsFromTheMetronomeThreadMoveTheArrowOnTheWindowsThread) {
    TMetronomeWindow& window = Open(false);
    const OWL::TRect client = window.GetClientRect();
    EXPECT_EQ(window.ArrowX(), client.Width() / 2 - 16);
    EXPECT_GT(window.ArrowTop(), 2);
    EXPECT_GT(window.Travel(), client.Height() / 2);
    const OWL::TPoint top = window.ArrowPosition();

    // A whole cycle from another thread while the event loop runs, as the
    // metronome's thread reports it: down while opening, then up.
    std::thread metronome([&window] {
        for (int step = 0; step < 360; ++step) {
            // The position rises to 1 and falls again: step 90 gives 0.5, step 180 gives 1, step
            // 270 gives 0.5 and step 359 gives 1/180.
            const float position = step <= 180 ? step / 180.0f : (360 - step) / 180.0f;
            window.UpdateDisplay(step <= 180 ? ArrowDown : ArrowUp, position);
        }
        window.UpdateDisplay(ArrowUp, 1.0f);
    });
    const int bottom = window.ArrowTop() + window.Travel();
    const bool arrived = WaitFor([&] { return window.ArrowPosition().y == bottom; });
    // Joined before the assertion, because ASSERT_TRUE returns on failure and destroying a thread
    // that is still joinable ends the program.
    metronome.join();
    ASSERT_TRUE(arrived);
    window.UpdateWindow();
    EXPECT_EQ(window.GetDirection(), ArrowUp);
    EXPECT_EQ(window.ArrowPosition().x, window.ArrowX());
    EXPECT_TRUE(HeadAtTop(window.ArrowPosition()));
    EXPECT_FALSE(HeadAtBottom(window.ArrowPosition()));
    // The arrow has left the top; the caption "Closed" stays there.
    EXPECT_EQ(At(top.x + 16, top.y + 16), Background());
    int caption = 0;
    // Counts the painted pixels in all rows above the arrow's highest place; a low threshold keeps
    // the check independent of the font.
    for (int y = 0; y < window.ArrowTop(); ++y) {
        for (int x = 0; x < client.Width(); ++x) {
            caption += At(x, y) != Background() ? 1 : 0;
        }
    }
    EXPECT_GT(caption, 10);
    jvazoomtest::SaveJVAPng(window, "metronome-arrow-up.png");

    window.UpdateDisplay(ArrowDown, 0.0f);
    ASSERT_TRUE(WaitFor([&] { return window.ArrowPosition().y == window.ArrowTop(); }));
    window.UpdateWindow();
    EXPECT_TRUE(HeadAtBottom(window.ArrowPosition()));
    EXPECT_FALSE(HeadAtTop(window.ArrowPosition()));
    jvazoomtest::SaveJVAPng(window, "metronome-arrow-down.png");
}

TEST_F(MetronomeWindowTest, TheFaceButtonSwitchesToTheFaceWhoseMouthFollowsThePosition) {
    TMetronomeWindow& window = Open(false);
    ASSERT_TRUE(window.FaceButton()->IsWindowVisible());
    EXPECT_FALSE(window.ArrowButton()->IsWindowVisible());
    window.FaceButton()->Click();
    docviewtest::ProcessEvents();
    EXPECT_TRUE(window.FaceMode());
    EXPECT_TRUE(MetronomeFace());
    EXPECT_FALSE(window.FaceButton()->IsWindowVisible());
    EXPECT_TRUE(window.ArrowButton()->IsWindowVisible());

    const OWL::TRect& face = window.FaceDestination();
    ASSERT_EQ(face.Width(), window.GetClientRect().Width());
    // The face spans the client width, so one factor turns bitmap coordinates into window ones.
    // The bitmap point (100, 168) lies inside the mouth when it is open.
    const double scale = static_cast<double>(face.Width()) / clyjvavw::kFaceBitmapWidth;
    const int mouthX = static_cast<int>(100 * scale);
    const int mouthY = face.top + static_cast<int>(168 * scale);
    auto isMouth = [&] {
        const QColor c = At(mouthX, mouthY);
        return c.red() < 140 && c.green() < 60 && c.blue() < 60;
    };
    window.UpdateDisplay(ArrowDown, 1.0f);
    ASSERT_TRUE(WaitFor([&] { return isMouth(); }));
    jvazoomtest::SaveJVAPng(window, "metronome-face-open.png");
    window.UpdateDisplay(ArrowUp, 0.0f);
    ASSERT_TRUE(WaitFor([&] { return !isMouth(); }));
    jvazoomtest::SaveJVAPng(window, "metronome-face-closed.png");

    // Back to the arrow.
    window.ArrowButton()->Click();
    docviewtest::ProcessEvents();
    EXPECT_FALSE(window.FaceMode());
    EXPECT_FALSE(MetronomeFace());
    EXPECT_TRUE(window.FaceButton()->IsWindowVisible());
}

TEST_F(MetronomeWindowTest, StepsOutsideTheDisplayAreIgnored) {
    TMetronomeWindow& window = Open(false);
    window.EndDisplay();
    const OWL::TPoint before = window.ArrowPosition();
    window.UpdateDisplay(ArrowUp, 1.0f);
    // A step that had been queued in spite of EndDisplay would move the arrow here, before the
    // comparison.
    docviewtest::ProcessEvents();
    EXPECT_EQ(window.ArrowPosition(), before);
    EXPECT_FALSE(window.Displaying());
}

// The arrow is drawn whole in windows of any width.
TEST_F(MetronomeWindowTest, TheArrowStaysInsideTheWindow) {
    for (const int width : {40, 60, 77, 120, 301}) {
        TMetronomeWindow& window = Open(false, width, 400);
        // Position 1 is the lowest place, where the bottom edge is at risk. Sideways, a client 40
        // wide leaves 40 / 2 - 16 = 4 pixels on each side of the arrow.
        window.UpdateDisplay(ArrowDown, 1.0f);
        ASSERT_TRUE(WaitFor(
            [&] { return window.ArrowPosition().y == window.ArrowTop() + window.Travel(); }));
        window.UpdateWindow();
        const OWL::TPoint at = window.ArrowPosition();
        EXPECT_GE(at.x, 0) << width;
        EXPECT_LE(at.x + 32, window.GetClientRect().Width()) << width;
        EXPECT_LE(at.y + 32, window.GetClientRect().Height()) << width;
    }
}

} // namespace
