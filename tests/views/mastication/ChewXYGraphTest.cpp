// The chewing X-Y graph and its data set: the layout of the four plots,
// their scales, the drawing of a small synthetic chewing recording (paths,
// graticules, legend, magenta grid, faces), the 50-frame minimum, the one
// point per 10 ms step and the velocity points.

#include "tests/docview/core/Canvas.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/views/egn/EgnTestSupport.h"
#include "tests/views/mastication/ChewingRecording.h"
#include "tests/views/mastication/MasticationTestSupport.h"
#include "tests/views/mastication/SineChewing.h"

#include "data/RawDataFile.h"
#include "docview/DataChannel.h"
#include "docview/DisplaySettings.h"
#include "views/mastication/ChewXYDataSet.h"
#include "views/mastication/ChewXYGraph.h"

#include <gtest/gtest.h>

#include <QRect>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace {

using docviewtest::Canvas;
using OWL::TColor;
using OWL::TPoint;

constexpr unsigned short kBase = 30000;

const TColor kMagenta(255, 0, 255);
const TColor kVelocityColour(0, 255, 255);   // colour table entry 17
const TColor kSagittalColour(0, 255, 0);     // entry 18
const TColor kFrontalColour(255, 0, 0);      // entry 19
const TColor kHorizontalColour(255, 255, 0); // entry 20
const TColor kLabelColour(255, 255, 255);    // the grid, axis and text colour

// Whether a pixel of the colour lies within one pixel of logical (x, y).
bool ColourNear(const Canvas& canvas, int x, int y, TColor colour) {
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            if (canvas.AtLogical(x + dx, y + dy) == colour) {
                return true;
            }
        }
    }
    return false;
}

// Pixels of a colour in a logical rectangle (y up) of the canvas.
int Count(const Canvas& canvas, TColor colour, int left, int bottom, int right, int top) {
    return egntest::CountLogical(canvas, colour, left, bottom, right, top);
}

class ChewXYGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        AnteriorToLeft(true);
        FacesOn(false);
        FemalePatient(false);
        SetColors(const_cast<TColor*>(DefaultGraphColors()));
    }
    void TearDown() override {
        AnteriorToLeft(true);
        FacesOn(false);
    }
    docviewtest::AppStringsScope strings_;
};

TEST_F(ChewXYGraphTest, LaysOutFourSquarePlotsByTheWindowShape) {
    struct Case {
        int width;
        int height;
        bool anteriorLeft;
        int size; // the side of the plots
    } cases[] = {
        {900, 600, true, 300},  // at least 1.5 times as wide as high: half the height
        {600, 600, true, 200},  // narrower: a third of the width
        {900, 600, false, 300}, // the sagittal plot mirrors
        {601, 400, true, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.anteriorLeft);
        AnteriorToLeft(c.anteriorLeft);
        auto recording = chewtest::SineChewing(200, 1000);
        Canvas canvas(c.width, c.height);
        auto graph = chewtest::MakeGraph(*recording, canvas);
        TChew_XYDataSet* set = graph->GetDataSet();
        const int s = c.size;
        ASSERT_EQ(set->PlotSize(), s);

        // Added in the order velocity, frontal, sagittal, horizontal.
        ASSERT_EQ(set->NumberOfGraphChannels(), 4);
        EXPECT_EQ(set->GetDataChannel(0), graph->VelocityChannel());
        EXPECT_EQ(set->GetDataChannel(1), graph->FrontalChannel());
        EXPECT_EQ(set->GetDataChannel(2), graph->SagittalChannel());
        EXPECT_EQ(set->GetDataChannel(3), graph->HorizontalChannel());

        const double sign = c.anteriorLeft ? 1.0 : -1.0;
        const int rowY = c.height - s / 4;
        struct Plot {
            TDataChannel* channel;
            short number;
            TPoint origin;
            TColor colour;
            const char* label;
        } plots[] = {
            {graph->VelocityChannel(), 17, TPoint(s / 2, rowY), kVelocityColour,
             "C - VELOCITY - O"},
            {graph->FrontalChannel(), 17, TPoint(s / 2 + s, rowY), kFrontalColour,
             "R - FRONTAL - L"},
            {graph->SagittalChannel(), 18,
             TPoint(static_cast<int>(s / 2 + 2 * s - s * sign * 0.25), rowY), kSagittalColour,
             c.anteriorLeft ? "A - SAGITTAL - P" : "P - SAGITTAL - A"},
            {graph->HorizontalChannel(), 19, TPoint(s / 2 + s, rowY - s - s / 2), kHorizontalColour,
             "HORIZONTAL"},
        };
        for (const Plot& p : plots) {
            SCOPED_TRACE(p.label);
            ASSERT_NE(p.channel, nullptr);
            EXPECT_EQ(p.channel->ChannelNumber(), p.number);
            EXPECT_EQ(p.channel->Origin(), p.origin);
            EXPECT_EQ(p.channel->Extent(), p.origin + TPoint(s, s));
            EXPECT_EQ(p.channel->PlotColor(), p.colour);
            EXPECT_TRUE(p.channel->Cross());
            EXPECT_NE(p.channel->FindLabel(p.label), nullptr);
        }

        // Scales: an eighth of the sample range is an eighth of the plot.
        RawDataFile& data = *recording;
        const double m = data.MaximumValue();
        EXPECT_NEAR(graph->FrontalChannel()->VerticalScale() * m * set->GetVerticalFactor(), s,
                    1e-6);
        EXPECT_NEAR(graph->FrontalChannel()->HorizontalScale() * m * set->GetLateralFactor(), s,
                    1e-6);
        EXPECT_NEAR(graph->SagittalChannel()->HorizontalScale() * m * set->GetAPFactor(), sign * s,
                    1e-6);
        EXPECT_NEAR(graph->HorizontalChannel()->VerticalScale() * m * set->GetAPFactor(), s, 1e-6);
        EXPECT_NEAR(graph->VelocityChannel()->HorizontalScale() * data.VelocityGain() * 8.0, s,
                    1e-6);
        EXPECT_EQ(set->DataOffset(), 0u);
        EXPECT_EQ(set->TotalSampleLength(), data.SampleCount());
    }
}

TEST_F(ChewXYGraphTest, TheMagnificationsScaleThePlots) {
    auto recording = chewtest::SineChewing(200, 1000);
    Canvas canvas(900, 600);
    double scales[16];
    for (double& scale : scales) {
        scale = 2.0;
    }
    TChew_XYGraph graph(0, 0, 0, 0, 900, 600, recording.get(), scales, GlobalGraphColors(), 1.5, 2);
    const double m = recording->MaximumValue();
    const double vf = graph.GetDataSet()->GetVerticalFactor();
    EXPECT_NEAR(graph.FrontalChannel()->VerticalScale() * m * vf, 2.0 * 1.5 * 300, 1e-6);
    EXPECT_NEAR(graph.VelocityChannel()->HorizontalScale() * recording->VelocityGain() * 8.0,
                1.5 * 300, 1e-6);
    EXPECT_EQ(graph.GetUnits(), 2);
    EXPECT_EQ(graph.GridColor(), kMagenta);
}

TEST_F(ChewXYGraphTest, DrawsFourPathsGraticulesLegendAndDescription) {
    auto recording = chewtest::SineChewing(3000, 1000);
    Canvas canvas(900, 600, TColor::Black);
    auto graph = chewtest::MakeGraph(*recording, canvas);
    chewtest::DrawGraph(*graph, canvas);
    chewtest::SavePng(canvas.Image(), "chew_xy_graph.png");

    const int s = 300;
    const TPoint velocity = graph->VelocityChannel()->Origin();
    const TPoint frontal = graph->FrontalChannel()->Origin();
    const TPoint sagittal = graph->SagittalChannel()->Origin();
    const TPoint horizontal = graph->HorizontalChannel()->Origin();
    // The jaw opens downward from the rest position in the three upright
    // plots (below the labels); the horizontal path lies forward of the
    // rest position (above its label).
    EXPECT_GT(Count(canvas, kVelocityColour, velocity.x - s / 2, velocity.y - s, velocity.x + s / 2,
                    velocity.y - 2),
              100);
    EXPECT_GT(Count(canvas, kFrontalColour, frontal.x - s / 2, frontal.y - s, frontal.x + s / 2,
                    frontal.y - 2),
              100);
    EXPECT_GT(Count(canvas, kSagittalColour, sagittal.x - s / 2, sagittal.y - s, sagittal.x + s / 2,
                    sagittal.y - 2),
              60);
    EXPECT_GT(Count(canvas, kHorizontalColour, horizontal.x - s / 2, horizontal.y + 2,
                    horizontal.x + s / 2, horizontal.y + s / 2),
              50);
    // Each path stays in its own plot: no frontal red in the sagittal plot.
    EXPECT_EQ(Count(canvas, kFrontalColour, sagittal.x - s / 3, sagittal.y - s, sagittal.x + s / 2,
                    sagittal.y - 2),
              0);

    // Graticules: one division is an eighth of the plot (s / 8 = 37.5).
    // The frontal graticule's corners: four columns from two left of the
    // origin, seven rows from one above it.
    const int step = s / 8;
    EXPECT_TRUE(ColourNear(canvas, frontal.x - 75, frontal.y + step, kMagenta));
    EXPECT_TRUE(ColourNear(canvas, frontal.x + 75, frontal.y + step, kMagenta));
    EXPECT_TRUE(ColourNear(canvas, frontal.x - 75, frontal.y + step - 262, kMagenta));
    // The sagittal graticule starts one column left of its origin and has five.
    EXPECT_TRUE(ColourNear(canvas, sagittal.x - step, sagittal.y + step, kMagenta));
    EXPECT_TRUE(ColourNear(canvas, sagittal.x + 150, sagittal.y + step, kMagenta));
    // The horizontal graticule's top line lies four rows above its origin.
    EXPECT_TRUE(ColourNear(canvas, horizontal.x - 75, horizontal.y + 150, kMagenta));
    EXPECT_GT(Count(canvas, kMagenta, velocity.x - s / 2, velocity.y - s, velocity.x + s / 2,
                    velocity.y + s / 4),
              200);

    // The legend line along the bottom (from y = h to 2h) and the
    // description under it, in the text colour.
    EXPECT_GT(Count(canvas, kLabelColour, 10, 18, 500, 34), 100);
    EXPECT_GT(Count(canvas, kLabelColour, 0, 0, 300, 16), 50);
    // Plot labels in their colours along the top edge.
    EXPECT_GT(Count(canvas, kFrontalColour, frontal.x - 80, 580, frontal.x + 80, 600), 30);
    EXPECT_GT(Count(canvas, kVelocityColour, velocity.x - 80, 580, velocity.x + 80, 600), 30);

    // Without the grid: no magenta dot, no legend.
    Canvas plain(900, 600, TColor::Black);
    auto again = chewtest::MakeGraph(*recording, plain);
    chewtest::DrawGraph(*again, plain, false);
    chewtest::SavePng(plain.Image(), "chew_xy_graph_no_grid.png");
    EXPECT_EQ(plain.Count(kMagenta, QRect(0, 0, 900, 600)), 0);
    EXPECT_EQ(Count(plain, kLabelColour, 10, 18, 500, 34), 0);
}

TEST_F(ChewXYGraphTest, FacesAppearBesideThePlotsWhenSwitchedOn) {
    auto recording = chewtest::SineChewing(1000, 1000);
    Canvas without(900, 600, TColor::Black);
    chewtest::DrawGraph(*chewtest::MakeGraph(*recording, without), without, false);
    FacesOn(true);
    Canvas with(900, 600, TColor::Black);
    auto graph = chewtest::MakeGraph(*recording, with);
    chewtest::DrawGraph(*graph, with, false);
    chewtest::SavePng(with.Image(), "chew_xy_graph_faces.png");

    // a = the distance of the plot row from the top: a quarter plot (75).
    const int a = 75;
    const TPoint frontal = graph->FrontalChannel()->Origin();
    const TPoint horizontal = graph->HorizontalChannel()->Origin();
    auto changed = [&](int left, int bottom, int right, int top) {
        int n = 0;
        for (int x = left; x < right; ++x) {
            for (int y = bottom; y < top; ++y) {
                n += with.AtLogical(x, y) != without.AtLogical(x, y) ? 1 : 0;
            }
        }
        return n;
    };
    // The front face hangs from a/4 below the top edge, right of the origin.
    EXPECT_GT(changed(frontal.x + a / 2, 600 - a / 4 - 110, frontal.x + a / 2 + a, 600 - a / 4),
              200);
    // The top view sits above and right of the horizontal plot's origin.
    EXPECT_GT(changed(horizontal.x + a / 2, horizontal.y + a / 2 - a, horizontal.x + a / 2 + a,
                      horizontal.y + a / 2),
              200);
    // Nothing left of the velocity plot's origin changes (logical rows 1 to
    // 600 are the canvas's 600 rows).
    EXPECT_EQ(changed(0, 1, 100, 601), 0);
}

TEST_F(ChewXYGraphTest, RecordingsOfFewerThan50FramesDrawNoTrace) {
    for (unsigned frames : {49u, 50u}) {
        SCOPED_TRACE(frames);
        // At 50 frames per second every frame is a point; the jaw opens.
        auto recording = egntest::MakeJawRecording(true, false, frames, kBase, 50);
        for (unsigned f = 0; f < frames; ++f) {
            egntest::SetSample(*recording, 1, f, static_cast<unsigned short>(kBase + 300 * f));
        }
        recording->CalculateStatistics(frames, true);
        Canvas canvas(900, 600, TColor::Black);
        auto graph = chewtest::MakeGraph(*recording, canvas);
        chewtest::DrawGraph(*graph, canvas);
        const TPoint o = graph->FrontalChannel()->Origin();
        const int ink = Count(canvas, kFrontalColour, o.x - 20, o.y - 300, o.x + 20, o.y - 12);
        if (frames < 50) {
            EXPECT_EQ(ink, 0);
            // The legend is drawn all the same.
            EXPECT_GT(Count(canvas, kLabelColour, 10, 18, 500, 34), 100);
        } else {
            EXPECT_GT(ink, 20);
        }
    }
}

TEST_F(ChewXYGraphTest, OnePointIsPlottedPerTenMillisecondsOfRecording) {
    struct Case {
        unsigned short rate;
        unsigned spikeFrame;
        bool drawn;
    } cases[] = {
        {1000, 9, true},                  // frames 9, 19, 29, ... are plotted
        {1000, 5, false},                 // the frames in between are read and passed over
        {1000, 10, false}, {50, 5, true}, // 0.5 frames per step is raised to one: every frame
        {50, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, frame " << c.spikeFrame);
        auto recording = egntest::MakeJawRecording(true, false, 400, kBase, c.rate);
        egntest::SetSample(*recording, 3, c.spikeFrame, kBase + 16000);
        recording->CalculateStatistics(400, true);
        Canvas canvas(900, 600, TColor::Black);
        auto graph = chewtest::MakeGraph(*recording, canvas);
        chewtest::DrawGraph(*graph, canvas, false);
        const TPoint o = graph->FrontalChannel()->Origin();
        // The spike moves the frontal path two divisions to the side.
        const int ink = Count(canvas, kFrontalColour, o.x + 15, o.y - 5, o.x + 100, o.y + 5);
        EXPECT_EQ(ink > 0, c.drawn) << ink;
    }
}

TEST_F(ChewXYGraphTest, VelocityPointsStartAfterTwoStepsAndLagThreeStepsOnceSmoothed) {
    // 100 frames per second: one frame per step, dt 0.01 s. The jaw opens
    // at a steady 40 counts per frame.
    auto recording = egntest::MakeJawRecording(true, false, 400, kBase, 100);
    for (unsigned f = 0; f < 400; ++f) {
        egntest::SetSample(*recording, 1, f, static_cast<unsigned short>(kBase + 40 * f));
    }
    recording->CalculateStatistics(400, true);
    struct Case {
        unsigned steps;
        int verticalOfStep; // -1: no velocity point yet
    } cases[] = {
        {2, -1},         // the first two steps give no point
        {3, 1},          // two-point averages at the previous step's opening
        {6, 4},  {7, 3}, // seven-point speeds at the opening three steps back
        {10, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        // Magnified 20 times, one step of opening is 3.7 pixels.
        Canvas canvas(900, 600, TColor::Black);
        double scales[16];
        std::fill(std::begin(scales), std::end(scales), 20.0);
        auto graph = std::make_unique<TChew_XYGraph>(0, 0, 0, 0, 900, 600, recording.get(), scales,
                                                     GlobalGraphColors(), 1.0, 2);
        graph->DataLimits(0, c.steps, true);
        chewtest::DrawGraph(*graph, canvas, false);
        TDataChannel* velocity = graph->VelocityChannel();
        if (c.verticalOfStep < 0) {
            EXPECT_FALSE(velocity->HasLastPoint());
            continue;
        }
        ASSERT_TRUE(velocity->HasLastPoint());
        const double vf = graph->GetDataSet()->GetVerticalFactor();
        const double opening = -40.0 * c.verticalOfStep * vf; // mm, downward
        const double speed = 40.0 * vf / 0.01;                // mm/s, away from rest
        const TPoint o = velocity->Origin();
        EXPECT_EQ(velocity->LastPoint().y,
                  static_cast<int>(o.y + opening * velocity->VerticalScale()));
        EXPECT_NEAR(velocity->LastPoint().x, o.x + speed * velocity->HorizontalScale(), 1.0);
    }
}

TEST_F(ChewXYGraphTest, ARecordingWithoutJawChannelsShowsOnlyTheFrame) {
    docviewtest::RecordingOptions options;
    options.jaw = false;
    options.emg = true;
    options.frames = 500;
    auto recording = docviewtest::MakeRecording(options);
    Canvas canvas(900, 600, TColor::Black);
    auto graph = chewtest::MakeGraph(*recording, canvas);
    chewtest::DrawGraph(*graph, canvas);
    chewtest::SavePng(canvas.Image(), "chew_xy_graph_no_jaw_channels.png");
    const TPoint o = graph->FrontalChannel()->Origin();
    // No path and no graticule; the labels and the legend stay.
    EXPECT_EQ(Count(canvas, kFrontalColour, o.x - 150, o.y - 300, o.x + 150, o.y - 12), 0);
    EXPECT_EQ(canvas.Count(kMagenta, QRect(0, 0, 900, 600)), 0);
    EXPECT_GT(Count(canvas, kFrontalColour, o.x - 80, 580, o.x + 80, 600), 30);
    EXPECT_GT(Count(canvas, kLabelColour, 10, 18, 500, 34), 100);
}

} // namespace

namespace {

// Frontal path ink left and right of the plot's origin, below it.
std::pair<int, int> FrontalInkBySide(const Canvas& canvas, const TChew_XYGraph& graph) {
    const TPoint o = graph.FrontalChannel()->Origin();
    const int s = graph.GetDataSet()->PlotSize();
    return {Count(canvas, kFrontalColour, o.x - s / 2, o.y - s, o.x - 3, o.y - 3),
            Count(canvas, kFrontalColour, o.x + 3, o.y - s, o.x + s / 2, o.y - 3)};
}

} // namespace

TEST_F(ChewXYGraphTest, ChewingOnOneSideLeansTheFrontalPathToThatSide) {
    std::pair<int, int> ink[2];
    for (short side : {1, 2}) {
        chewrec::ChewingOptions options;
        options.cycles = 8;
        options.chewingSide = side;
        chewrec::ChewingRecording chewing = chewrec::MakeChewingRecording(options);
        Canvas canvas(900, 600, TColor::Black);
        auto graph = chewtest::MakeGraph(*chewing.recording, canvas);
        chewtest::DrawGraph(*graph, canvas);
        chewtest::SavePng(canvas.Image(), side == 1 ? "chew_xy_graph_left_chewing.png"
                                                    : "chew_xy_graph_right_chewing.png");
        ink[side - 1] = FrontalInkBySide(canvas, *graph);
        // Every chewing cycle opens the jaw: ink well below the rest position.
        EXPECT_GT(ink[side - 1].first + ink[side - 1].second, 60) << side;
    }
    // The closing swings further out than the opening, towards the chewing
    // side: the two sides lean the path opposite ways.
    const bool leftLeansLeft = ink[0].first > ink[0].second;
    const bool rightLeansLeft = ink[1].first > ink[1].second;
    EXPECT_NE(leftLeansLeft, rightLeansLeft);
}

// At the tile sizes a window gets beside others, the graticules end above
// the legend and the description under it, and the horizontal plot's title
// stays above the legend: no magenta dot and no title ink among the
// legend's text, while the horizontal plot keeps its graticule and title.
TEST_F(ChewXYGraphTest, GraticulesAndTheHorizontalTitleStayAboveTheLegend) {
    auto recording = chewtest::SineChewing(3000, 1000);
    struct Case {
        int width;
        int height;
    };
    for (const Case c : {Case{660, 380}, Case{720, 380}, Case{800, 380}, Case{900, 600}}) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(size);
        Canvas canvas(c.width, c.height, TColor::Black);
        auto graph = chewtest::MakeGraph(*recording, canvas);
        chewtest::DrawGraph(*graph, canvas);
        chewtest::SavePng(canvas.Image(), "chew_xy_legend_floor_" + size + ".png");
        // The legend's top: the highest row of the bold "Vertical:" label's
        // white ink.
        int legendTop = -1;
        for (int y = 0; y < 80; ++y) {
            if (Count(canvas, kLabelColour, 10, y, 40, y) > 0) {
                legendTop = y;
            }
        }
        ASSERT_GT(legendTop, 16);
        EXPECT_EQ(Count(canvas, kMagenta, 0, 0, c.width - 1, legendTop), 0);
        const TPoint o = graph->HorizontalChannel()->Origin();
        // The horizontal plot keeps its graticule above the legend.
        EXPECT_GT(Count(canvas, kMagenta, o.x - 60, legendTop + 1, o.x + 60, o.y + 60), 40);
        // The title starts at the origin's x; the path lies above the origin.
        EXPECT_EQ(Count(canvas, kHorizontalColour, o.x, 0, o.x + 100, legendTop), 0);
        EXPECT_GT(Count(canvas, kHorizontalColour, o.x, legendTop + 1, o.x + 100, o.y - 2), 20);
    }
}
