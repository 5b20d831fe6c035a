// The X-Y data set: its arithmetic, the layout of the plots and dials, and
// the ZQV marker boxes.

#include "tests/views/egn/EgnTestSupport.h"

#include "docview/DisplaySettings.h"
#include "views/egn/RotationIndicator.h"
#include "views/egn/XYDataSet.h"
#include "views/egn/XYGraph.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using OWL::TColor;
using OWL::TPoint;

// The seven samples are evenly spaced by dt and the slope is taken at the middle one, index 3. For
// y = i^2 that slope is 2 x 3 = 6 per sample, and 6 / 0.01 gives 600; the closing ramp falls 2 per
// sample, so -2 / 0.02 gives -100. The sign therefore tells opening from closing.
TEST(XYVelocityTest, SevenPointDerivative) {
    struct Case {
        double y[7];
        double dt;
        double expected;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, 0}, 0.01, 0.0},
        {{0, 2, 4, 6, 8, 10, 12}, 0.01, 200.0},  // a straight ramp: its slope
        {{0, 1, 4, 9, 16, 25, 36}, 0.01, 600.0}, // y = i^2: 2i at i = 3
        {{12, 10, 8, 6, 4, 2, 0}, 0.02, -100.0}, // closing
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(CalculateVelocity(c.y, c.dt), c.expected, 1e-9);
    }
}

// Checks layout numbers and marker boxes on graphs built over one 900 x 600 canvas, so the pixel
// values in the tests hold for that size only. The display switches are global: SetUp puts them in
// a known state before a graph is built, and a test that changes one affects the graphs built
// after it.
class XYDataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        AnteriorToLeft(true);
        DisplayXYRotations(true);
    }
    // Puts back only the anterior side. A test that turns the rotations off turns them on again
    // itself.
    void TearDown() override { AnteriorToLeft(true); }

    docviewtest::AppStringsScope strings_;
    docviewtest::Canvas canvas_{900, 600};
};

TEST_F(XYDataSetTest, ThreeColumnsAndTwoRowsWithVelocityAndHorizontal) {
    auto recording = docviewtest::MakeRecording(egntest::JawOptions(500));
    auto graph = egntest::MakeGraph(*recording, canvas_, true, true);
    // Cells of 300 x 290 over 900 x (600 - 20); plots are 290-pixel squares.
    ASSERT_NE(graph->VelocityChannel(), nullptr);
    ASSERT_NE(graph->SagittalChannel(), nullptr);
    ASSERT_NE(graph->FrontalChannel(), nullptr);
    ASSERT_NE(graph->HorizontalChannel(), nullptr);
    // The three origins stand at the middles of the 300-pixel columns: 150, 450 and 750. Their
    // height of 544 is 580 less 36, an eighth of the 290-pixel cell; the horizontal plot's 145 is
    // half a cell.
    EXPECT_EQ(graph->VelocityChannel()->Origin(), TPoint(150, 544));
    EXPECT_EQ(graph->SagittalChannel()->Origin(), TPoint(450, 544));
    EXPECT_EQ(graph->FrontalChannel()->Origin(), TPoint(750, 544));
    EXPECT_EQ(graph->HorizontalChannel()->Origin(), TPoint(450, 145));
    EXPECT_EQ(graph->SagittalChannel()->Extent(), TPoint(740, 834));
    EXPECT_EQ(graph->GetDataChannel(kXYSagittalPlot), graph->SagittalChannel());
    EXPECT_EQ(graph->GetDataChannel(2), nullptr); // no rotation channels recorded

    TXYDataSet& set = *graph->GetDataSet();
    // The gain belongs to a recorded channel, so the vertical signal's place in the recording is
    // looked up first.
    const int vertical = recording->GetChannelOrder(1);
    EXPECT_DOUBLE_EQ(set.GetVerticalFactor(), recording->gain_as_float(vertical) * 80.0);
    // Full range spans the square at the gain's own magnification.
    const double max = recording->MaximumValue();
    // The largest sample value, turned into a distance by the factor and then into pixels by the
    // scale, must come to the plot's 290 pixels. A change to the factor alone would break this
    // product.
    EXPECT_NEAR(graph->SagittalChannel()->VerticalScale() * max * set.GetVerticalFactor(), 290.0,
                1e-6);
    EXPECT_GT(graph->SagittalChannel()->HorizontalScale(), 0.0);
}

TEST_F(XYDataSetTest, LayoutFollowsTheRecordingAndTheSwitches) {
    struct Case {
        const char* name;
        bool quickScan;
        bool velocity;
        bool horizontal;
        // The quick scan row passes both switches as true and still expects the velocity plot
        // alone: the kind of recording overrides the switches.
        bool hasVelocity, hasSagittal, hasFrontal, hasHorizontal;
        TPoint firstOrigin; // of the first plot made
    } cases[] = {
        // Two columns, one row: cells of 450 x 580.
        {"planes only", false, false, false, false, true, true, false, TPoint(225, 508)},
        // Two columns, two rows for the horizontal plot.
        {"with horizontal", false, false, true, false, true, true, true, TPoint(225, 544)},
        // A quick scan: one cell with the estimated velocity only.
        {"quick scan", true, true, true, true, false, false, false, TPoint(450, 508)},
    };
    for (const Case& c : cases) {
        auto options = egntest::JawOptions(500);
        options.quickScan = c.quickScan;
        auto recording = docviewtest::MakeRecording(options);
        auto graph = egntest::MakeGraph(*recording, canvas_, c.velocity, c.horizontal);
        EXPECT_EQ(graph->VelocityChannel() != nullptr, c.hasVelocity) << c.name;
        EXPECT_EQ(graph->SagittalChannel() != nullptr, c.hasSagittal) << c.name;
        EXPECT_EQ(graph->FrontalChannel() != nullptr, c.hasFrontal) << c.name;
        EXPECT_EQ(graph->HorizontalChannel() != nullptr, c.hasHorizontal) << c.name;
        // Asked of the data set, 0 means the first plot made, whichever it is. The graph's own
        // GetDataChannel takes channel ids instead, such as 12 or 13.
        TDataChannel* first = graph->GetDataSet()->GetDataChannel(0);
        ASSERT_NE(first, nullptr) << c.name;
        EXPECT_EQ(first->Origin(), c.firstOrigin) << c.name;
    }
}

TEST_F(XYDataSetTest, QuickScanLabelsTheEstimatedVelocity) {
    // The recording is made with rotation channels, so the missing dial below is due to the quick
    // scan and not to a lack of data.
    auto options = egntest::JawOptions(500, true);
    options.quickScan = true;
    auto recording = docviewtest::MakeRecording(options);
    auto graph = egntest::MakeGraph(*recording, canvas_);
    ASSERT_NE(graph->VelocityChannel(), nullptr);
    EXPECT_NE(graph->VelocityChannel()->FindLabel("C - Estimated VELOCITY - O"), nullptr);
    EXPECT_EQ(graph->FrontalRotationChannel(), nullptr); // no dials for a quick scan
    EXPECT_TRUE(graph->GetDataSet()->IsQuickScan());
}

TEST_F(XYDataSetTest, AnteriorToTheRightTurnsTheAPScalesAndTheLabel) {
    auto recording = docviewtest::MakeRecording(egntest::JawOptions(500));
    auto left = egntest::MakeGraph(*recording, canvas_);
    // The order matters: the first graph is built before the switch changes and must keep its
    // scales and label afterwards, which shows that the side is taken when a graph is built.
    AnteriorToLeft(false);
    auto right = egntest::MakeGraph(*recording, canvas_);
    EXPECT_NE(left->SagittalChannel()->FindLabel("A - SAGITTAL - P"), nullptr);
    EXPECT_NE(right->SagittalChannel()->FindLabel("P - SAGITTAL - A"), nullptr);
    EXPECT_DOUBLE_EQ(right->SagittalChannel()->HorizontalScale(),
                     -left->SagittalChannel()->HorizontalScale());
    // The sagittal plot is compared on its horizontal axis, but the horizontal plot changes sign
    // on both axes. That is a half turn, not a mirror image, which is why its "Right" label
    // crosses to the other side of the origin.
    EXPECT_DOUBLE_EQ(right->HorizontalChannel()->HorizontalScale(),
                     -left->HorizontalChannel()->HorizontalScale());
    EXPECT_DOUBLE_EQ(right->HorizontalChannel()->VerticalScale(),
                     -left->HorizontalChannel()->VerticalScale());
    // "Right" above the horizontal origin with anterior to the left, below it otherwise.
    const TGraphLabel* rightLabel = left->HorizontalChannel()->FindLabel("Right");
    const TGraphLabel* swapped = right->HorizontalChannel()->FindLabel("Right");
    ASSERT_NE(rightLabel, nullptr);
    ASSERT_NE(swapped, nullptr);
    EXPECT_GT(rightLabel->Position().y, left->HorizontalChannel()->Origin().y);
    EXPECT_LT(swapped->Position().y, right->HorizontalChannel()->Origin().y);
}

TEST_F(XYDataSetTest, RotationDialsSitInTheLowerRow) {
    auto recording = docviewtest::MakeRecording(egntest::JawOptions(500, true));
    auto graph = egntest::MakeGraph(*recording, canvas_, true, true);
    // D = 290 / 2; horizontal at 20, sagittal at D + 40, frontal centred in the last column.
    const TDataChannel* horizontal = graph->GetDataChannel(2);
    const TDataChannel* sagittal = graph->GetDataChannel(13);
    const TDataChannel* frontal = graph->GetDataChannel(12);
    ASSERT_NE(horizontal, nullptr);
    ASSERT_NE(sagittal, nullptr);
    ASSERT_NE(frontal, nullptr);
    EXPECT_NE(dynamic_cast<const TVRotationIndicator*>(horizontal), nullptr);
    // With D = 145 the sagittal dial starts at 145 + 40 = 185. The last column's middle is 750,
    // and 750 - 72.5 = 677.5 is cut to 677; the radius 145 / 2 is cut to 72 in the same way.
    EXPECT_EQ(horizontal->Origin().x, 20);
    EXPECT_EQ(sagittal->Origin().x, 185);
    EXPECT_EQ(frontal->Origin().x, 677);
    EXPECT_EQ(dynamic_cast<const TRotationIndicator*>(frontal)->Radius(), 72);
    TXYDataSet& set = *graph->GetDataSet();
    EXPECT_GT(set.GetSagittalRotationFactor(), 0.0);
    EXPECT_NEAR(set.GetFrontalRotationFactor(), 2.0 * set.GetSagittalRotationFactor(), 1e-12);

    // The recording still has its rotation channels, so only the switch can remove the dial.
    // Nothing between here and the switch back on leaves the test early, as a failed EXPECT
    // carries on.
    DisplayXYRotations(false);
    auto plain = egntest::MakeGraph(*recording, canvas_, true, true);
    EXPECT_EQ(plain->GetDataChannel(12), nullptr);
    DisplayXYRotations(true);
}

// MarkerColors is shared by all data sets, so the one built last decides the colour. The first
// graph is still alive when the second replaces its entry.
TEST_F(XYDataSetTest, EveryDataSetSetsTheUserPointColourFromItsTable) {
    auto recording = docviewtest::MakeRecording(egntest::JawOptions(500));
    TColor colours[kGraphColorCount];
    GetColors(colours);
    colours[kColorGraphComponents] = TColor(1, 2, 3);
    double scales[16];
    std::fill(std::begin(scales), std::end(scales), 1.0);
    TXYGraph graph(0, 0, 0, 0, 600, 400, recording.get(), scales, colours, true, true);
    EXPECT_EQ(TXYDataSet::MarkerColors[MarkedUserPoint], TColor(1, 2, 3));
    auto other = egntest::MakeGraph(*recording, canvas_);
    EXPECT_EQ(TXYDataSet::MarkerColors[MarkedUserPoint], GetGridColor());
}

TEST_F(XYDataSetTest, ZQVBoxesContainTheirLeftAndTopEdgesOnly) {
    auto options = egntest::JawOptions(500);
    options.emg = true;
    auto recording = docviewtest::MakeRecording(options);
    short position[3] = {0, 0, 0};
    float levels[8] = {12.5f, 3.0f};
    // Saved before the graph is built, because the boxes counted below come from the recording and
    // not from a call to AddZQVMarker. Slot 0 becomes marker number 1, and the all-zero position
    // puts it on the plot origins.
    recording->SaveZQVEMGPosition(0, position, levels, 2);
    auto graph = egntest::MakeGraph(*recording, canvas_);
    TXYDataSet& set = *graph->GetDataSet();
    // One box at each plot origin (frontal and sagittal).
    ASSERT_EQ(set.GetZQVMarkers().size(), 2u);
    const TPoint o = graph->FrontalChannel()->Origin();
    // A box reaches from 4 pixels before its centre to 3 after it, 8 in all, so offsets of -4 and
    // +3 hit while +4 misses. A miss is reported as Number -1.
    EXPECT_EQ(set.FindZQVMarker(TPoint(o.x - 4, o.y - 4)).Number, 1);
    EXPECT_EQ(set.FindZQVMarker(TPoint(o.x + 3, o.y + 3)).Number, 1);
    EXPECT_EQ(set.FindZQVMarker(TPoint(o.x + 4, o.y)).Number, -1);
    EXPECT_EQ(set.FindZQVMarker(TPoint(o.x, o.y + 4)).Number, -1);
    // The same position again finds boxes in both plots: nothing is added.
    EXPECT_FALSE(set.AddZQVMarker(1, position));
    EXPECT_EQ(set.GetZQVMarkers().size(), 2u);
    // 2 mm further open lands outside both boxes.
    short lower[3] = {static_cast<short>(2.0 / set.GetVerticalFactor()), 0, 0};
    // The distance in millimetres is divided by the vertical factor to get a raw sample value, and
    // the cast drops the fraction. One call adds a box in each of the two plots, taking the count
    // from 2 to 4.
    EXPECT_TRUE(set.AddZQVMarker(1, lower));
    EXPECT_EQ(set.GetZQVMarkers().size(), 4u);

    // The levels tag: labels, then each value padded to 2 x label + 1.
    EXPECT_EQ(graph->ZQVLevelsText(1), "  LTA  RTA^ 12.5    3.0  ");
    // Markers count from 1, so 0 names none and gives an empty text. In the text of marker 1,
    // three-letter labels make fields of 2 x 3 + 1 = 7 characters: 12.5 has one space before it
    // and two after, 3.0 has two on each side.
    EXPECT_EQ(graph->ZQVLevelsText(0), "");
    // Client points have y downward.
    EXPECT_EQ(graph->FindZQVMarker(TPoint(o.x, 600 - o.y)).Number, 1);
}

} // namespace
