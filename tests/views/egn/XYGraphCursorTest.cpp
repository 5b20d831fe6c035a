// The X-Y cursors, the readout and the marks: cursors at a sample, the
// blinking plus of real-time mode, position markers, targets and the ZQV
// edge.

#include "tests/views/egn/EgnTestSupport.h"

#include "docview/DisplaySettings.h"
#include "platform/owl/DC.h"
#include "views/egn/TimeLine.h"
#include "views/egn/XYGraph.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using OWL::TColor;
using OWL::TPoint;

class XYGraphCursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        VorqBiteRegCursor(true);
        recording_ = docviewtest::MakeRecording(egntest::JawOptions(2000));
        graph_ = egntest::MakeGraph(*recording_, canvas_);
        egntest::DrawGraph(*graph_, canvas_);
    }
    void TearDown() override { VorqBiteRegCursor(true); }

    docviewtest::AppStringsScope strings_;
    docviewtest::Canvas canvas_{900, 600, TColor::Black};
    std::unique_ptr<RawDataFile> recording_;
    std::unique_ptr<TXYGraph> graph_;
};

TEST_F(XYGraphCursorTest, CursorsAtASampleShowItsPositionInEveryPlot) {
    const unsigned sample = 500; // the jaw well open
    graph_->UpdateCursors(sample, &canvas_.DC());
    egntest::SavePng(canvas_.Image(), "xy_cursors.png");
    TXYDataSet& set = *graph_->GetDataSet();
    EXPECT_FALSE(set.AreCursorsHidden());
    // Outside real-time mode all four cursors move: each lies below its
    // plot's origin (the jaw is open).
    EXPECT_LT(set.GetSagittalCursor().y, graph_->SagittalChannel()->Origin().y);
    EXPECT_LT(set.GetFrontalCursor().y, graph_->FrontalChannel()->Origin().y);
    EXPECT_LT(set.GetVelocityCursor().y, graph_->VelocityChannel()->Origin().y);
    EXPECT_NE(set.GetHorizontalCursor(), TPoint(0, 0));
    // The time cursor stands at the sample's time.
    EXPECT_EQ(graph_->GetTimeLine()->CursorX(), graph_->GetTimeLine()->XAt(500.0));
    // The readout covers four lines at 30 % of the height.
    const OWL::TRect box = graph_->GetReadoutRegion().GetRgnBox();
    EXPECT_EQ(box.left, 1);
    EXPECT_GT(box.Height(), 40);
    EXPECT_GT(
        egntest::CountLogical(canvas_, GetGridColor(), box.left, box.top, box.right, box.bottom),
        50);

    // The XOR cursor: removing it twice draws once.
    const TPoint at = set.GetFrontalCursor();
    const TColor shown = canvas_.AtLogical(at.x, at.y + 5);
    set.RemoveCursors(&canvas_.DC());
    const TColor removed = canvas_.AtLogical(at.x, at.y + 5);
    set.RemoveCursors(&canvas_.DC());
    EXPECT_NE(shown, removed);
    EXPECT_EQ(canvas_.AtLogical(at.x, at.y + 5), removed);
}

TEST_F(XYGraphCursorTest, ASampleBeyondTheRecordingShowsItsLastFrame) {
    graph_->UpdateCursors(100000, &canvas_.DC());
    const TPoint beyond = graph_->GetDataSet()->GetSagittalCursor();
    // The cursors placed straight from the last frame's samples.
    const unsigned last = recording_->SampleCount() - 1;
    const unsigned channels = recording_->NumberOfChannels();
    auto raw = [&](int number) {
        return (*recording_)[last * channels +
                             static_cast<unsigned>(recording_->GetChannelOrder(number))];
    };
    graph_->UpdateDisplay(raw(1), raw(0), raw(3), 0.0, &canvas_.DC());
    EXPECT_EQ(graph_->GetDataSet()->GetSagittalCursor(), beyond);
}

TEST_F(XYGraphCursorTest, ThePlusBlinksAtMostOncePer300Milliseconds) {
    egntest::SteppingClock clock(0);
    OWL::TScreenDC screen;
    OWL::TBitmap bitmap(screen, 900, 600);
    auto* live = new OWL::TMemoryDC(screen);
    live->SelectObject(bitmap);
    OWL::TRect rect(0, 0, 900, 600);
    SetupDC(*live, rect);
    graph_->Start_Realtime_Mode(live);
    TXYDataSet& set = *graph_->GetDataSet();
    ASSERT_TRUE(set.IsRealtime());
    ASSERT_TRUE(set.PlusCursor());
    const unsigned short zeroV = set.GetZeroVertical();

    struct Step {
        DWORD now;
        unsigned short vertical;
        bool hiddenAfter;
        int offsetAfter; // OffsetVertical
    } steps[] = {
        {50, 100, true, 0},             // too early: nothing at all
        {300, 100, false, zeroV - 100}, // drawn at the new position
        {350, 200, false, zeroV - 100}, // too early
        {600, 200, true, zeroV - 100},  // the erasing phase keeps the old offsets
        {900, 200, false, zeroV - 200},
    };
    for (const Step& s : steps) {
        egntest::SteppingClock::Set(s.now);
        graph_->UpdateDisplay(s.vertical, set.GetZeroAP(), set.GetZeroLateral(), 0.0, nullptr);
        EXPECT_EQ(set.AreCursorsHidden(), s.hiddenAfter) << s.now;
        EXPECT_EQ(set.GetOffsetVertical(), s.offsetAfter) << s.now;
    }
    // Only the frontal and sagittal cursors move in real-time mode.
    EXPECT_EQ(set.GetVelocityCursor(), TPoint(0, 0));
    int v = 0;
    int a = 0;
    int l = 0;
    graph_->MarkCurrentPosition(MarkedOpen, v, a, l);
    EXPECT_EQ(v, zeroV - 200);
    EXPECT_EQ(a, 0);
    graph_->End_Realtime_Mode();
    EXPECT_FALSE(set.IsRealtime());
    EXPECT_EQ(set.GetRealtimeDC(), nullptr);
}

TEST_F(XYGraphCursorTest, MarkPositionTogglesTheNearestStoredMarker) {
    ASSERT_EQ(recording_->GetNumberOfPositionMarkers(), 0);
    graph_->MarkPosition(500);
    ASSERT_EQ(recording_->GetNumberOfPositionMarkers(), 1);
    // A frame whose position differs by less than 0.5 mm (sum of the three) deletes it.
    auto distance = [&](unsigned a, unsigned b) {
        double d = 0;
        for (int channel : {1, 0, 3}) {
            d += std::fabs(recording_->GetEGNChannelValue(channel, a) -
                           recording_->GetEGNChannelValue(channel, b));
        }
        return d;
    };
    unsigned near = 501;
    while (distance(500, near) >= 0.5) {
        ++near;
    }
    unsigned far = 500;
    while (distance(500, far) < 0.5) {
        ++far;
    }
    graph_->MarkPosition(far);
    EXPECT_EQ(recording_->GetNumberOfPositionMarkers(), 2);
    graph_->MarkPosition(near);
    EXPECT_EQ(recording_->GetNumberOfPositionMarkers(), 1);
    EXPECT_EQ(recording_->GetPositionMarker(0), far);
}

TEST_F(XYGraphCursorTest, TargetInOnePlotPutsTheOtherAtItsOriginAndTheSameHeight) {
    const TPoint sagittal = graph_->SagittalChannel()->Origin();
    const TPoint frontal = graph_->FrontalChannel()->Origin();
    TPoint click(sagittal.x + 10, sagittal.y - 60);
    graph_->SetTargetPoint(click);
    EXPECT_EQ(graph_->GetSagittalTarget(), click);
    EXPECT_EQ(graph_->GetFrontalTarget(), TPoint(frontal.x, sagittal.y - 60));
    // A click outside both plots changes nothing.
    TPoint outside(5, 5);
    graph_->SetTargetPoint(outside);
    EXPECT_EQ(graph_->GetSagittalTarget(), click);

    graph_->DrawData(canvas_.DC(), 0, 0);
    egntest::SavePng(canvas_.Image(), "xy_target.png");
    EXPECT_EQ(canvas_.AtLogical(frontal.x + 5, sagittal.y - 60), GetGridColor());

    TPoint none(-1, -1);
    graph_->SetTargetPoint(none);
    EXPECT_EQ(graph_->GetSagittalTarget(), none);
    EXPECT_EQ(graph_->GetFrontalTarget(), none);
}

TEST_F(XYGraphCursorTest, ZeroToTheZQVEdgeMakesTheCurrentPositionReadAsTheEdge) {
    TXYDataSet& set = *graph_->GetDataSet();
    set.ZeroPoint(30000, 30000, 30000);
    graph_->UpdateDisplay(29000, 30500, 29800, 0.0, &canvas_.DC());
    const unsigned short zeroV = set.GetZeroVertical();
    // An edge with vertical 0 changes nothing.
    recording_->MarkZQVEdgePosition(0, 7, 7);
    graph_->ZeroToZQVEdgePosition();
    EXPECT_EQ(set.GetZeroVertical(), zeroV);
    recording_->MarkZQVEdgePosition(40, -12, 9);
    graph_->ZeroToZQVEdgePosition();
    graph_->UpdateDisplay(29000, 30500, 29800, 0.0, &canvas_.DC());
    EXPECT_EQ(set.GetOffsetVertical(), 40);
    EXPECT_EQ(set.GetOffsetAP(), -12);
    EXPECT_EQ(set.GetOffsetLateral(), 9);
}

} // namespace
