// The superimposed vibrations: every marked window from the left edge in
// its marker's colour.

#include "views/jva/JVASuperSweepView.h"

#include "tests/views/jva/ZoomTestSupport.h"

#include "views/jva/JVASummaryDocument.h"

#include "docview/SweepGraph.h"
#include "platform/win/MessageBox.h"

#include <QImage>

namespace {

using jvazoomtest::Burst;
using jvazoomtest::JVARecordingOptions;

// Opens the superimposed view on a summary of a generated recording and checks what it draws by
// counting pixels of each marker's colour. OpenSuper builds the chain of document, summary and
// view, and keeps the summary in summary_ so that a test can mark or unmark windows and repaint
// before counting again. The tests without markers look at the graph's scale and channels instead.
class JVASuperSweepViewTest : public jvazoomtest::JVAViewTest {
protected:
    TJVASuperSweepView* OpenSuper(const JVARecordingOptions& options) {
        TDataDocument& document = OpenDocument(options);
        summary_ = new TJVASummaryDocument(&document);
        auto* view = new TJVASuperSweepView(*summary_);
        ShowView(*view, "Superimposed", 800, 500);
        Repaint(*view);
        return view;
    }
    // Pixels of a colour in the bands of the joints (the lower half).
    static int CountColour(const OWL::TWindow& view, OWL::TColor c) {
        // Covers x 72 to 799 and y 250 to 461, which fits only the 800 by 500 view that OpenSuper
        // shows.
        return Count(view, c, QRect(72, 250, 728, 212));
    }

    TJVASummaryDocument* summary_ = nullptr;
    win::MessageBoxRecorder boxes_;
};

TEST_F(JVASuperSweepViewTest, EveryMarkedWindowIsDrawnFromTheLeftEdgeInItsColour) {
    JVARecordingOptions options;
    options.bursts = {Burst{11, 1400, 300, 250.0, 0.3, false},
                      Burst{11, 4500, 200, 500.0, 0.2, false}};
    TJVASuperSweepView* view = OpenSuper(options);
    EXPECT_EQ(view->GetViewName(), std::string("Superimposed Vibrations"));
    // Starting at 1280 puts the burst at 1400 in sample 120 of its window.
    ASSERT_NE(summary_->MarkWindow(1280, 512), nullptr);
    ASSERT_NE(summary_->MarkWindow(4352, 512), nullptr);
    // The markers' event repaints the view.
    Repaint(*view);
    // The cast picks the lookup by index; an unsigned argument finds the marker at a sample
    // instead.
    const OWL::TColor first = summary_->GetMark(static_cast<short>(0))->GetColor();
    const OWL::TColor second = summary_->GetMark(static_cast<short>(1))->GetColor();
    // With equal colours the counts below could not tell the two windows apart.
    ASSERT_NE(first, second);
    EXPECT_GT(CountColour(*view, first), 200);
    EXPECT_GT(CountColour(*view, second), 200);
    jvazoomtest::SaveJVAPng(*view, "superimposed.png");

    // Both bursts start near the left edge: the first burst 120 frames into
    // its window, the second 148.
    const int burstColumn = static_cast<int>(view->CursorPositionFromSample(160));
    // Sample 160 lies past both starts, 120 and 148, so one strip can show both bursts.
    EXPECT_GT(Count(*view, first, QRect(burstColumn, 250, 40, 212)), 0);
    EXPECT_GT(Count(*view, second, QRect(burstColumn, 250, 40, 212)), 0);

    // Removing the second marker repaints without it.
    summary_->UnMark(summary_->GetMark(static_cast<short>(1)));
    Repaint(*view);
    EXPECT_EQ(CountColour(*view, second), 0);
    EXPECT_GT(CountColour(*view, first), 200);
}

TEST_F(JVASuperSweepViewTest, WithoutMarkersTheFrameShowsAWindowOf256Samples) {
    TJVASuperSweepView* view = OpenSuper(JVARecordingOptions{});
    ASSERT_NE(view->GetGraph(), nullptr);
    // 730 of the 800 pixels carry the trace, about 0.35 samples per pixel.
    EXPECT_DOUBLE_EQ(view->GetGraph()->DataFactor(), 256.0 / (800 - 70));
    jvazoomtest::SaveJVAPng(*view, "superimposed-empty.png");
}

TEST_F(JVASuperSweepViewTest, AQuickScanShowsTheJointsAndTheOpeningOnly) {
    JVARecordingOptions options;
    options.quickScan = true;
    TJVASuperSweepView* view = OpenSuper(options);
    ASSERT_NE(view->GetGraph(), nullptr);
    // A channel that is not shown yields null, not an empty entry.
    EXPECT_EQ(view->GetGraph()->GetDataChannel(0), nullptr);
    EXPECT_EQ(view->GetGraph()->GetDataChannel(3), nullptr);
    EXPECT_NE(view->GetGraph()->GetDataChannel(1), nullptr);
    EXPECT_NE(view->GetGraph()->GetDataChannel(11), nullptr);
}

} // namespace
