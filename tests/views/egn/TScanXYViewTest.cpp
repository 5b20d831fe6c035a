// The T-Scan X-Y view: the points per 40 ms, both plots inside the client
// area whatever its shape, what it draws (paths, grid, none for an unknown
// gain or a short recording), the paced replay from a timer that Esc ends,
// and the stored grid setting.

#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/views/egn/EgnTestSupport.h"

#include "docview/DisplaySettings.h"
#include "views/egn/TScanXYView.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

using viewtest::OpenView;
using viewtest::TraceDocument;
using OWL::TColor;
using OWL::TPoint;

class TScanXYViewTest : public viewtest::ViewTest {
protected:
    void SetUp() override {
        viewtest::ViewTest::SetUp();
        SetBackgroundColor(TColor::Black);
        app_->GetDocManager()->AttachTemplate(template_);
    }
    TTScan_XYView* Open(const docviewtest::RecordingOptions& options, int width = 900, int height = 500) {
        auto* document = TraceDocument(docviewtest::MakeRecording(options), template_);
        return OpenView<TTScan_XYView>(*app_, *document, template_, width, height);
    }
    // Pixels of a colour in the left or right half of the client.
    static int InHalf(const OWL::TWindow& view, TColor colour, bool right) {
        const OWL::TRect client = view.GetClientRect();
        const int half = client.right / 2;
        return Count(view, colour, QRect(right ? half : 0, 0, half, client.bottom));
    }
    // Pixels of the frontal path: the frontal colour in the right half from
    // the plot's origin down (its title, in the same colour, stands above).
    static int FrontalPath(TTScan_XYView& view) {
        const OWL::TRect client = view.GetClientRect();
        TDataChannel* plot = view.GetGraph() ? view.GetGraph()->GetDataChannel(17) : nullptr;
        if (!plot) {
            return 0;
        }
        const int top = client.bottom - plot->Origin().y;
        return Count(view, FrontalColour(), QRect(client.right / 2, top, client.right / 2, client.bottom - top));
    }
    static TColor HorizontalColour() { return GlobalGraphColors()[20]; }
    static TColor FrontalColour() { return GlobalGraphColors()[19]; }

    using Template = OWL::TDocTemplateT<TDataDocument, TTScan_XYView>;
    Template template_{"TScan XY", "TSCANXY", nullptr, nullptr, OWL::dtHidden};
};

TEST(TScanXYDataSet, OnePointPer40Milliseconds) {
    const std::pair<unsigned, int> cases[] = {{1000, 40}, {100, 4}, {50, 2}, {49, 1}, {20, 1}, {0, 1}};
    for (const auto& [rate, frames] : cases) {
        EXPECT_EQ(TTScan_XYDataSet::StepFrames(rate), frames) << rate;
    }
}

TEST_F(TScanXYViewTest, BothPlotsStandInsideTheClientArea) {
    auto recording = docviewtest::MakeRecording(egntest::JawOptions(2000));
    double magnifications[16];
    for (double& m : magnifications) {
        m = 1.0;
    }
    const std::pair<int, int> sizes[] = {{900, 600}, {600, 900}, {1200, 300}, {300, 200}};
    for (const auto& [w, h] : sizes) {
        TTScan_XYGraph graph(0, 0, 0, 0, w, h, recording.get(), magnifications, GlobalGraphColors());
        TDataChannel* horizontal = graph.GetDataChannel(19);
        TDataChannel* frontal = graph.GetDataChannel(17);
        ASSERT_NE(horizontal, nullptr);
        ASSERT_NE(frontal, nullptr);
        EXPECT_EQ(graph.GetDataChannel(18), nullptr);
        const int s = horizontal->Extent().x - horizontal->Origin().x;
        EXPECT_GT(s, 0) << w << "x" << h;
        for (TDataChannel* plot : {horizontal, frontal}) {
            const TPoint o = plot->Origin();
            EXPECT_GE(o.x - s / 2, 0) << w << "x" << h;
            EXPECT_LE(o.x + s / 2, w) << w << "x" << h;
            EXPECT_GT(o.y, 0) << w << "x" << h;
            EXPECT_LT(o.y, h) << w << "x" << h;
        }
        // The horizontal plot's square and the frontal plot's top lie
        // within the height; the frontal plot is right of the horizontal one.
        EXPECT_GE(horizontal->Origin().y - s / 2, 0);
        EXPECT_LE(horizontal->Origin().y + s / 2, h);
        EXPECT_GT(frontal->Origin().x, horizontal->Origin().x + s / 2);
        EXPECT_LE(frontal->Origin().y, h);
    }
}

TEST_F(TScanXYViewTest, DrawsBothPathsAndTheGrid) {
    TTScan_XYView* view = Open(egntest::JawOptions(5000));
    ASSERT_NE(view, nullptr);
    // No stored setting: no grid.
    EXPECT_FALSE(view->IsGridShown());
    ASSERT_NE(view->GetGraph(), nullptr);
    // The horizontal path left, the frontal path right.
    EXPECT_GT(InHalf(*view, HorizontalColour(), false), 50);
    EXPECT_GT(FrontalPath(*view), 50);
    EXPECT_EQ(InHalf(*view, FrontalColour(), false), 0);
    const int gridOff = Count(*view, GetGridColor(), QRect(0, 0, 900, 500));

    view->CmGrid();
    Repaint(*view);
    EXPECT_TRUE(view->IsGridShown());
    const int gridOn = Count(*view, GetGridColor(), QRect(0, 0, 900, 500));
    EXPECT_GT(gridOn, gridOff + 500);
    // Grid dots in both halves.
    EXPECT_GT(InHalf(*view, GetGridColor(), false), 200);
    EXPECT_GT(InHalf(*view, GetGridColor(), true), 200);
    docviewtest::SavePngIn("link", *view->GetBackBuffer(), "tscan-xy-view.png");

    // The setting is kept for the next view of the same name.
    EXPECT_TRUE(view->CanClose());
    TTScan_XYView* next = Open(egntest::JawOptions(5000));
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->IsGridShown());
}

TEST_F(TScanXYViewTest, UnknownGainDrawsNoGridAndFinishes) {
    struct Case {
        unsigned char gain;
        bool grid;
    };
    const Case cases[] = {{0, true}, {8, false}, {200, false}};
    for (const Case& c : cases) {
        docviewtest::RecordingOptions options = egntest::JawOptions(3000);
        options.gainCode = c.gain;
        TTScan_XYView* view = Open(options, 800, 400);
        ASSERT_NE(view, nullptr);
        view->CmGrid();
        Repaint(*view);
        // Away from the plots' axis crosses and the texts: the grid's dots only.
        const int dots = Count(*view, GetGridColor(), QRect(0, 60, 800, 250));
        if (c.grid) {
            EXPECT_GT(dots, 300) << int(c.gain);
        } else {
            EXPECT_LT(dots, 60) << int(c.gain);
        }
        delete view->GetParentO();
    }
}

TEST_F(TScanXYViewTest, ShortAndQuickScanRecordings) {
    // Fewer than 100 frames: grid and texts, no points.
    docviewtest::RecordingOptions shortOptions = egntest::JawOptions(99);
    TTScan_XYView* view = Open(shortOptions);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(FrontalPath(*view), 0);

    // A quick scan plots its horizontal points at the plot's origin: only
    // the label texts carry the horizontal plot's colour.
    docviewtest::RecordingOptions quick = egntest::JawOptions(3000);
    quick.quickScan = true;
    TTScan_XYView* quickView = Open(quick);
    ASSERT_NE(quickView, nullptr);
    TDataChannel* plot = quickView->GetGraph()->GetDataChannel(19);
    ASSERT_NE(plot, nullptr);
    const TPoint o = plot->Origin();
    const int bottom = quickView->GetClientRect().bottom;
    // Device rows: y down. A box around the origin that the labels miss.
    const QRect box(o.x - 40, bottom - o.y - 40, 80, 80);
    EXPECT_LE(Count(*quickView, HorizontalColour(), box), 1);
    EXPECT_GT(FrontalPath(*quickView), 10);

    docviewtest::RecordingOptions normal = egntest::JawOptions(3000);
    TTScan_XYView* normalView = Open(normal);
    ASSERT_NE(normalView, nullptr);
    EXPECT_GT(Count(*normalView, HorizontalColour(), box), 10);
}

TEST_F(TScanXYViewTest, SlowMotionReplaysFromATimerAndEscStopsIt) {
    TTScan_XYView* view = Open(egntest::JawOptions(5000));
    ASSERT_NE(view, nullptr);
    const int whole = FrontalPath(*view);
    ASSERT_GT(whole, 50);
    EXPECT_FALSE(view->IsReplaying());

    view->CmSlowMotion();
    Repaint(*view);
    // The paint drew the first point and handed the rest to the timer.
    EXPECT_TRUE(view->IsReplaying());
    EXPECT_LT(FrontalPath(*view), whole / 2);
    PressKey(*view, Qt::Key_Escape);
    EXPECT_FALSE(view->IsReplaying());

    // Replayed to its end on a clock that runs fast: the whole path.
    {
        egntest::SteppingClock clock(200);
        view->CmSlowMotion();
        Repaint(*view);
        EXPECT_TRUE(view->IsReplaying());
        ASSERT_TRUE(viewtest::WaitFor([&] { return !view->IsReplaying(); }));
    }
    EXPECT_EQ(FrontalPath(*view), whole);

    // The next paint is at once again.
    view->Invalidate(true);
    Repaint(*view);
    EXPECT_FALSE(view->IsReplaying());
    EXPECT_EQ(FrontalPath(*view), whole);

    // Closing ends a replay.
    view->CmSlowMotion();
    Repaint(*view);
    EXPECT_TRUE(view->IsReplaying());
    EXPECT_TRUE(view->CanClose());
    EXPECT_FALSE(view->IsReplaying());
}

} // namespace
