// The TENS sweep view: the EMG library's TENS graph over the recording
// (drawn and probed), the zero point passed to the graph only when there is
// one, no markers, greyed vertical scales, and the graph built again after
// a resize or a change of the channel scale.

#include "tests/views/zqv/ZQVTestSupport.h"

#include "views/emg/TENSSweepGraph.h"
#include "views/zqv/ZQVViewModule.h"

#include "docview/DataChannel.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/EMGIndicator.h"
#include "platform/win/WinMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace zqvtest;

namespace {

Recording TENSRecording() {
    Recording options;
    options.Channels = {{0}, {1}, {3}, {4}, {5}, {6}, {7}};
    options.Frames = 6000;
    options.Translation = true;
    options.Bursts = {{2000, 4000}};
    return options;
}

TEST_F(ZQVTest, TheTENSViewDrawsTheJawTracesAndTheEMGBars) {
    TDataDocument* doc = Trace(TENSRecording());
    TENSProbe* view = OpenTENS(*doc);
    ASSERT_NE(view, nullptr);
    SaveZQVPng(*view, "zqv_tens_sweep_view.png");
    EXPECT_STREQ(view->GetViewName(), "TENS Sweep View");
    TTENSSweepGraph* graph = view->GetTENSGraph();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetRecording(), doc->GetData());
    TTENSSweepDataSet* set = graph->GetTENSDataSet();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->EMGCount(), 4);

    // Each jaw channel's trace lies in its own band: ink of its colour in
    // the middle columns of the plot.
    const QImage* image = view->GetBackBuffer();
    ASSERT_NE(image, nullptr);
    const int middle = image->width() / 2;
    for (int number : {0, 1, 3}) {
        const OWL::TColor colour = GlobalGraphColors()[number];
        EXPECT_GT(Count(*view, colour, QRect(middle - 40, 0, 80, image->height())), 20) << number;
    }
    // Each EMG bar's outline is drawn in its muscle's colour where its
    // indicator lies (logical rectangle of the view's y-up mapping).
    const int bottom = view->GetClientRect().bottom;
    for (int j = 0; j < set->EMGCount(); ++j) {
        const OWL::TRect bar = set->Indicator(j)->BarRect();
        const int top = bottom - std::max(bar.top, bar.bottom);
        const int height = std::abs(bar.bottom - bar.top);
        const OWL::TColor colour = GlobalGraphColors()[4 + j];
        // The left edge of the outline: a column of the colour.
        EXPECT_GT(Count(*view, colour, QRect(bar.left - 1, top, 3, height)), height / 2) << j;
        // Inside the bar (no level in a stored trace) nothing of the colour.
        EXPECT_EQ(Count(*view, colour, QRect(bar.left + 5, top + 5, 10, height - 10)), 0) << j;
    }
}

TEST_F(ZQVTest, TheZeroPointReachesOnlyAnExistingGraph) {
    TDataDocument* doc = Trace(TENSRecording());
    // A view not yet shown has no graph: the zero point does nothing.
    auto* unshown = new TENSProbe(*doc);
    EXPECT_EQ(unshown->GetTENSGraph(), nullptr);
    unshown->ZeroPoint(30000, 31000, 32000);
    EXPECT_EQ(unshown->GetTENSGraph(), nullptr);
    delete unshown;

    TENSProbe* view = OpenTENS(*doc, 900, 600);
    ASSERT_NE(view, nullptr);
    TTENSSweepGraph* before = view->GetTENSGraph();
    ASSERT_NE(before, nullptr);
    SizeClient(*view, 1000, 700);
    TTENSSweepGraph* after = view->GetTENSGraph();
    ASSERT_NE(after, nullptr);
    view->ZeroPoint(30000, 31000, 32000);
    RawDataFile* recording = doc->GetData();
    TTENSSweepDataSet* set = after->GetTENSDataSet();
    EXPECT_EQ(set->GetBaseline(recording->GetChannelOrder(1)), 30000);
    EXPECT_EQ(set->GetBaseline(recording->GetChannelOrder(0)), 31000);
    EXPECT_EQ(set->GetBaseline(recording->GetChannelOrder(3)), 32000);
}

TEST_F(ZQVTest, TheTENSViewHasNoMarkersAndNoVerticalScaleChoice) {
    TDataDocument* doc = Trace(TENSRecording());
    TENSProbe* view = OpenTENS(*doc);
    ASSERT_NE(view, nullptr);
    for (UINT id :
         {clydocvw::CM_VERTICALSCALEPOINT5, clydocvw::CM_VERTICALSCALE1,
          clydocvw::CM_VERTICALSCALE2, clydocvw::CM_VERTICALSCALE5, clydocvw::CM_VERTICALSCALE10}) {
        OWL::TCommandEnabler ce(id);
        ASSERT_TRUE(view->DispatchCommandEnable(ce)) << id;
        EXPECT_FALSE(ce.GetEnabled()) << id;
    }
    const QImage before = *view->GetBackBuffer();
    view->MarkWindow();
    view->UnMarkWindow();
    view->UnMarkAll();
    EXPECT_EQ(view->NumberOfMarkers(), 0);
    view->SendMessage(WM_COMMAND, clyzqvvw::CM_FILTERWIDTH);
    Repaint(*view);
    EXPECT_EQ(*view->GetBackBuffer(), before);
}

TEST_F(ZQVTest, AScaleChangeBuildsTheTENSGraphAgainWithTheNewScale) {
    TDataDocument* doc = Trace(TENSRecording());
    TENSProbe* view = OpenTENS(*doc);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetTENSGraph(), nullptr);
    const int slot = doc->GetData()->GetChannelOrder(1);
    const double scaleBefore =
        view->GetTENSGraph()->GetDataChannel(static_cast<short>(1))->VerticalScale();
    doc->ChangeScale(2.0); // tells the views (102)
    EXPECT_EQ(view->GetTENSGraph(), nullptr);
    Repaint(*view);
    ASSERT_NE(view->GetTENSGraph(), nullptr);
    EXPECT_NE(view->GetTENSGraph()->GetDataChannel(static_cast<short>(1))->VerticalScale(),
              scaleBefore);
    EXPECT_EQ(doc->Scale(slot), 2.0);
    SaveZQVPng(*view, "zqv_tens_sweep_view_2x.png");
}

} // namespace
