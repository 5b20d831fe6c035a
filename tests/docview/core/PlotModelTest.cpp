// The plot model base: annotations, data channels, data sets and graphs.

#include "tests/docview/core/Canvas.h"
#include "tests/docview/core/TestRecordings.h"

#include "docview/DataChannel.h"
#include "docview/DataSet.h"
#include "docview/DisplaySettings.h"
#include "docview/Graph.h"
#include "docview/GraphSymbol.h"

#include <gtest/gtest.h>

#include <memory>

using namespace docviewtest;
using OWL::TColor;
using OWL::TPoint;

namespace {

// Also the colour of a canvas made without a fill, so the tests read it as "nothing drawn here".
const TColor kWhite = TColor::White;
const TColor kRed(255, 0, 0);
const TColor kBlue(0, 0, 255);

// The Qt application has to exist before a canvas or a screen device is used, so it is set up
// ahead of each test.
class PlotModelTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureQtApp(); }
};

// Only the exact colours are replaced: yellow becomes orange and white becomes black, while a blue
// of 254 instead of 255 already passes unchanged.
TEST_F(PlotModelTest, CheckColorTurnsYellowAndWhiteIntoPaperColours) {
    EXPECT_EQ(CheckColor(TColor(255, 255, 0)), TColor(255, 128, 64));
    EXPECT_EQ(CheckColor(TColor(255, 255, 255)), TColor(0, 0, 0));
    EXPECT_EQ(CheckColor(TColor(255, 255, 254)), TColor(255, 255, 254));
    EXPECT_EQ(CheckColor(kRed), kRed);
}

TEST_F(PlotModelTest, DrawDotIsAPixelOrASmallEllipse) {
    Canvas canvas(20, 20);
    TColor red = kRed;
    // With false the dot is one pixel in the colour passed in; its neighbour at 6 stays white.
    DrawDot(canvas.DC(), 5, 5, red, false);
    EXPECT_EQ(canvas.At(5, 5), kRed);
    EXPECT_EQ(canvas.At(6, 5), kWhite);
    OWL::TPen pen(kBlue, 1);
    OWL::TBrush brush(kBlue);
    // With true the dot takes what is selected in the device, so blue is selected here while red
    // is still passed in; the blue result tells the two apart.
    canvas.DC().SelectObject(pen);
    canvas.DC().SelectObject(brush);
    DrawDot(canvas.DC(), 12, 12, red, true);
    EXPECT_EQ(canvas.At(12, 12), kBlue); // the DC's pen and brush, not the colour
    EXPECT_EQ(canvas.Count(kBlue, QRect(10, 10, 5, 5)) > 1, true);
    // Three pixels right of the centre is already outside the ellipse.
    EXPECT_EQ(canvas.At(15, 12), kWhite);
}

TEST_F(PlotModelTest, LabelsDrawTheirTextInTheirColourAndRestoreTheDc) {
    Canvas canvas(80, 30);
    // A text colour other than the label's, so that a device left unrestored would show.
    canvas.DC().SetTextColor(kBlue);
    TGraphLabel label(2, 2, kRed, "Label");
    label.Display(canvas.DC());
    EXPECT_GT(canvas.Count(kRed, QRect(0, 0, 80, 30)), 10);
    EXPECT_EQ(canvas.DC().GetTextColor(), kBlue);
    // An empty text must leave no ink at all.
    Canvas empty(80, 30);
    TGraphLabel nothing(2, 2, kRed, "");
    nothing.Display(empty.DC());
    EXPECT_EQ(empty.Count(kRed, QRect(0, 0, 80, 30)), 0);
}

TEST_F(PlotModelTest, SymbolsCompareByKindPositionColourAndContent) {
    TGraphLabel a(1, 2, kRed, "A");
    TGraphLabel same(1, 2, kRed, "A");
    TGraphLabel otherText(1, 2, kRed, "B");
    TGraphLabel otherColour(1, 2, kBlue, "A");
    TGraphArrow arrow(1, 2, 5, 6, kRed, true, false);
    // Differs from arrow in its two head flags alone, while otherEnd differs by one unit in its
    // end point.
    TGraphArrow sameArrow(1, 2, 5, 6, kRed, false, true);
    TGraphArrow otherEnd(1, 2, 5, 7, kRed, true, false);
    // Symbols are compared as the containers hold them: through the base.
    auto equal = [](const TGraphSymbol& x, const TGraphSymbol& y) { return x == y; };
    EXPECT_TRUE(a == same);
    EXPECT_FALSE(a == otherText);
    EXPECT_FALSE(a == otherColour);
    // Tested in both directions, because the comparison depends on the kind of the symbol on the
    // left.
    EXPECT_FALSE(equal(a, arrow));
    EXPECT_FALSE(equal(arrow, a));
    EXPECT_TRUE(arrow == sameArrow); // the heads do not count
    EXPECT_FALSE(arrow == otherEnd);
}

TEST_F(PlotModelTest, ShortArrowsWithTwoHeadsPointInwardFromOutside) {
    // 10 pixels: shorter than two heads, so no line between the ends.
    Canvas shortArrow(60, 60);
    // The heads take 6 pixels each. The ends, at 20 and 30, are 10 apart, less than the 12 needed,
    // so the heads move outside: the shaft is found at 14 and 36 and the middle at 25 stays empty.
    TGraphArrow(30, 20, 30, 30, kRed, true, true).Display(shortArrow.DC());
    EXPECT_EQ(shortArrow.At(30, 25), kWhite);
    EXPECT_EQ(shortArrow.At(30, 14), kRed); // shaft outside the start
    EXPECT_EQ(shortArrow.At(30, 36), kRed); // and outside the end
    EXPECT_EQ(shortArrow.At(25, 20), kRed); // the bar across the start
    // 12 pixels: the normal form, line between the ends, heads inside.
    Canvas longArrow(60, 60);
    // Exactly 12 is no longer too short: the line fills the middle, nothing lies outside the ends,
    // and there is no bar across the start.
    TGraphArrow(30, 20, 30, 32, kRed, true, true).Display(longArrow.DC());
    EXPECT_EQ(longArrow.At(30, 26), kRed);
    EXPECT_EQ(longArrow.At(30, 14), kWhite);
    EXPECT_EQ(longArrow.At(25, 20), kWhite);
}

TEST_F(PlotModelTest, ArrowHeadsSitAtTheEndsTheyAreAskedFor) {
    Canvas canvas(80, 40);
    TGraphArrow(10, 20, 70, 20, kBlue, false, true).Display(canvas.DC());
    // The head at the end is about 2 x 6 x tan(pi/7) = 5.8 pixels wide.
    EXPECT_EQ(canvas.At(66, 22), kBlue);
    EXPECT_EQ(canvas.At(66, 18), kBlue);
    // The same distance off the line near the start stays white, as no head was asked for there.
    EXPECT_EQ(canvas.At(12, 22), kWhite);
}

TEST_F(PlotModelTest, ChannelLabelsArePlacedByTheirAlignmentAndNeverLeftOfZero) {
    OWL::TScreenDC screen;
    // The text is measured at run time, so the expected positions hold whichever font the screen
    // device uses.
    const int width = screen.GetTextExtent("Label").cx;
    struct Case {
        LabelAlignment alignment;
        TPoint point;
        TPoint expected;
    } cases[] = {
        {RightAligned, TPoint(width + 40, 5), TPoint(40, 5)},
        {RightAligned, TPoint(width - 10, 5), TPoint(0, 5)}, // clamped, not -10
        {LeftAligned, TPoint(12, 7), TPoint(12, 7)},
        {Centered, TPoint(100, -3), TPoint(100 - width / 2, 0)},
    };
    for (const Case& c : cases) {
        // The case's point is where the label is to be aligned. A right-aligned label is moved
        // left by its width, so width + 40 gives 40; a centred one is moved by half of it. The
        // last case also shows that y is held at zero.
        TDataChannel channel(4, TPoint(0, 0), TPoint(10, 10), c.point, "Label", kRed, 1.0, 1.0, false,
                             c.alignment);
        // Fatal on failure, because the next lines read the first symbol.
        ASSERT_EQ(channel.Symbols().size(), 1u);
        EXPECT_EQ(channel.Symbols()[0]->Position(), c.expected) << c.alignment;
        EXPECT_EQ(channel.Symbols()[0]->Color(), kRed);
    }
    // A null label adds no symbol, not an empty one.
    TDataChannel unlabelled(4, TPoint(0, 0), TPoint(10, 10), TPoint(0, 0), nullptr, kRed, 1.0, 1.0);
    EXPECT_TRUE(unlabelled.Symbols().empty());
}

// The label has to match in case and in length. "O" is added after an arrow, so finding it shows
// that the search passes over the arrow instead of stopping at it.
TEST_F(PlotModelTest, FindLabelIsExactAndIgnoresArrows) {
    TDataChannel channel(1, TPoint(0, 0), TPoint(10, 10), TPoint(0, 0), "Vert", kRed, 1.0, 1.0);
    channel.AddSymbol(new TGraphArrow(0, 0, 5, 5, kRed, true, true));
    channel.AddSymbol(new TGraphLabel(0, 0, kRed, "O"));
    EXPECT_NE(channel.FindLabel("Vert"), nullptr);
    EXPECT_EQ(channel.FindLabel("vert"), nullptr);
    EXPECT_EQ(channel.FindLabel("Ver"), nullptr);
    EXPECT_STREQ(channel.FindLabel("O")->Text(), "O");
}

TEST_F(PlotModelTest, PointsFollowTheScalesAndTheFirstOneOnlyRecords) {
    Canvas canvas(50, 50);
    TDataChannel channel(4, TPoint(10, 40), TPoint(50, 0), TPoint(0, 0), nullptr, kRed, 2.0, -0.5);
    // Origin plus value times scale: 10 + 3 x 2 = 16 and 40 + 20 x -0.5 = 30.
    EXPECT_EQ(channel.CalcDisplayPoint(3.0, 20.0), TPoint(16, 30));
    // The sums are 11.8 and 41.5; rounding would have given 12 and 42.
    EXPECT_EQ(channel.CalcDisplayPoint(0.9, -3.0), TPoint(11, 41)); // truncated toward zero
    // Starting a display leaves the channel without a last point, so the first DisplayPoint has
    // nothing to draw a line from.
    channel.StartDisplay(canvas.DC());
    EXPECT_FALSE(channel.HasLastPoint());
    channel.DisplayPoint(canvas.DC(), 0.0, 0.0, nullptr);
    EXPECT_EQ(canvas.Count(kRed, QRect(0, 0, 50, 50)), 0);
    EXPECT_EQ(channel.LastPoint(), TPoint(10, 40));
    // Ten units at scale 2 lead to x 30, so the line covers 10 to 29 on row 40.
    channel.DisplayPoint(canvas.DC(), 10.0, 0.0, nullptr);
    EXPECT_EQ(canvas.At(10, 40), kRed);
    EXPECT_EQ(canvas.At(29, 40), kRed);
    EXPECT_EQ(canvas.At(30, 40), kWhite); // the end point is left out
    OWL::TPen blue(kBlue, 1);
    // A TPoint is taken as it stands, without origin or scales, and the pen given applies to this
    // line from (30, 40) up to (30, 20).
    channel.DisplayPoint(canvas.DC(), TPoint(30, 20), blue);
    EXPECT_EQ(canvas.At(30, 30), kBlue);
    EXPECT_EQ(channel.LastPoint(), TPoint(30, 20));
    // Setting the last point does go through the scales: 10 + 5 x 2 = 20 and 40 + 10 x -0.5 = 35.
    channel.LastPoint(TPoint(5, 10));
    EXPECT_EQ(channel.LastPoint(), TPoint(20, 35));
}

TEST_F(PlotModelTest, GatheredLinesGiveThePixelsOfSingleLines) {
    // Holds flat stretches as well as steep changes. With the origin at row 40 the values from -30
    // to 30 stay within rows 10 to 70 of the canvas.
    const double values[] = {0, 12, -7, 3, 3, 3, 20, 20, -15, 0, 1, 30, -30, 4};
    auto draw = [&](Canvas& canvas, bool batch, int width) {
        TDataChannel channel(4, TPoint(5, 40), TPoint(80, 0), TPoint(0, 0), nullptr, kRed, 5.0, 1.0);
        channel.PlotColor(kRed, static_cast<short>(width), PS_SOLID);
        // One line in the middle of the run, the one to point 7, uses this wider pen. Gathering
        // has to break there and keep the order, or overlapping pixels would differ in colour.
        OWL::TPen blue(kBlue, 3);
        channel.StartDisplay(canvas.DC());
        if (batch) {
            channel.BeginBatch();
        }
        for (int i = 0; i < 14; ++i) {
            channel.DisplayPoint(canvas.DC(), i, values[i], i == 7 ? static_cast<HPEN>(blue) : nullptr);
        }
        // Has to come before the canvas is compared, as gathered lines may still be waiting. It
        // also runs when no batch was begun, where it must do no harm.
        channel.EndBatch();
    };
    // Both widths are drawn twice, line by line and gathered, on canvases of the same size.
    for (int width : {1, 2}) {
        Canvas single(80, 80);
        Canvas gathered(80, 80);
        draw(single, false, width);
        draw(gathered, true, width);
        const QImage a = single.Image();
        const QImage b = gathered.Image();
        int differences = 0;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 80; ++x) {
                differences += a.pixel(x, y) != b.pixel(x, y);
            }
        }
        // Thin lines match exactly; wide lines within a few pixels where the
        // round joins and caps are rasterised differently.
        if (width == 1) {
            EXPECT_EQ(differences, 0);
        } else {
            // Twelve of the 6400 pixels.
            EXPECT_LE(differences, 12);
        }
    }
}

TEST_F(PlotModelTest, PlotColorAndTheCrossUseTheirOwnPens) {
    Canvas canvas(60, 60);
    TDataChannel channel(1, TPoint(30, 30), TPoint(60, 0), TPoint(0, 0), nullptr, kRed, 1.0, 1.0, true);
    // The grid colour is shared by the whole process, so it is put back right after the one call
    // that needs it, before any check.
    TColor saved = GetGridColor();
    SetGridColor(kBlue);
    // The cross is drawn here, in the grid colour of this moment and not in the channel's red.
    channel.StartDisplay(canvas.DC());
    SetGridColor(saved);
    // The arms reach 10 pixels from the centre at (30, 30); at 11, row 19, there is nothing.
    EXPECT_EQ(canvas.At(20, 30), kBlue);
    EXPECT_EQ(canvas.At(30, 40), kBlue);
    EXPECT_EQ(canvas.At(30, 19), kWhite);
    // Replaces the pen for the trace. Three pixels wide around row 5 means rows 4 to 6, of which
    // the outer two are checked.
    channel.PlotColor(TColor(0, 128, 0), 3, PS_SOLID);
    EXPECT_EQ(channel.PlotColor(), TColor(0, 128, 0));
    channel.DisplayPoint(canvas.DC(), TPoint(5, 5), nullptr);
    channel.DisplayPoint(canvas.DC(), TPoint(55, 5), nullptr);
    EXPECT_EQ(canvas.At(30, 6), TColor(0, 128, 0)); // three pixels wide
    EXPECT_EQ(canvas.At(30, 4), TColor(0, 128, 0));
}

TEST_F(PlotModelTest, ACopiedChannelHasNoAnnotations) {
    TDataChannel channel(7, TPoint(1, 2), TPoint(3, 4), TPoint(0, 0), "RMM", kRed, 2.0, 3.0, true);
    // Goes through the channel's scales and becomes (1 + 1 x 2, 2 + 1 x 3) = (3, 5), a value the
    // copy could not have by default.
    channel.LastPoint(TPoint(1, 1));
    TDataChannel copy(&channel);
    EXPECT_EQ(copy.ChannelNumber(), 7);
    EXPECT_EQ(copy.PlotColor(), kRed);
    EXPECT_EQ(copy.Origin(), TPoint(1, 2));
    EXPECT_EQ(copy.Extent(), TPoint(3, 4));
    EXPECT_EQ(copy.LastPoint(), channel.LastPoint());
    EXPECT_DOUBLE_EQ(copy.HorizontalScale(), 2.0);
    EXPECT_DOUBLE_EQ(copy.VerticalScale(), 3.0);
    EXPECT_TRUE(copy.Cross());
    // The original carries its "RMM" label, but the copy starts with none.
    EXPECT_TRUE(copy.Symbols().empty());
    // Each channel has a pen of its own, so changing or destroying one does not touch the other's.
    EXPECT_NE(copy.ScreenPen(), channel.ScreenPen());
}

// A data set with nothing to draw, for the base class.
class PlainDataSet : public TDataSet {
public:
    using TDataSet::TDataSet;
    void StartDisplay(OWL::TDC&, bool) override {}
    void Display(OWL::TDC&, int, int) override {}
};

TEST_F(PlotModelTest, DataSetsStartAtTheMiddleValueOverTheWholeRecording) {
    RecordingOptions options;
    options.frames = 300;
    auto recording = MakeRecording(options);
    // All zero but for entry 3, so that reading the wrong index would be noticed.
    double scales[16] = {};
    scales[3] = 2.5;
    PlainDataSet set(recording.get(), scales);
    // The middle of the 16-bit sample range, 0 to 65535.
    EXPECT_EQ(set.GetBaseline(0), 32767);
    EXPECT_DOUBLE_EQ(set.Scale(3), 2.5);
    EXPECT_EQ(set.DataOffset(), 0u);
    EXPECT_EQ(set.TotalSampleLength(), recording->SampleTotal());
    EXPECT_DOUBLE_EQ(set.NumberOfSamplesPerPixel(), 1.0);
    // Counts frames, not the samples of all 11 channels together.
    EXPECT_EQ(set.SampleCount(), 300u);
    EXPECT_EQ(set.SampleRate(), 1000);
    EXPECT_EQ(set.NumberOfChannels(), 11);
    set.AddChannel(new TDataChannel(5, TPoint(), TPoint(), TPoint(), nullptr, kRed, 1, 1));
    set.AddChannel(new TDataChannel(1, TPoint(), TPoint(), TPoint(), nullptr, kRed, 1, 1));
    // A second channel numbered 5 is accepted and counted, but looking up that number still
    // returns the one added first.
    set.AddChannel(new TDataChannel(5, TPoint(), TPoint(), TPoint(), nullptr, kBlue, 1, 1));
    EXPECT_EQ(set.NumberOfGraphChannels(), 3);
    EXPECT_EQ(set.GetDataChannelFromChannelNumber(5), set.GetDataChannel(0));
    EXPECT_EQ(set.GetDataChannelFromChannelNumber(9), nullptr);
    // An index past the end or below zero gives null, so callers can probe without checking the
    // count.
    EXPECT_EQ(set.GetDataChannel(3), nullptr);
    EXPECT_EQ(set.GetDataChannel(-1), nullptr);
    // The second value is a length, not an end: the set now covers 50 samples from 100 on.
    set.SetDataLimits(100, 50);
    EXPECT_EQ(set.DataOffset(), 100u);
    EXPECT_EQ(set.TotalSampleLength(), 50u);
}

// A graph that only draws its frame.
class FrameGraph : public TGraph {
public:
    using TGraph::TGraph;
    void DrawData(OWL::TDC&, int, int) override {}
    void InitializeData(OWL::TDC&, bool) override {}
    void Show(OWL::TDC&) override {}
};

TEST_F(PlotModelTest, AGraphsAxesRunAlongItsMargins) {
    Canvas canvas(200, 120, TColor(7, 7, 7));
    // The margins are 70 and 35, which leaves 150 - 70 = 80 for the x range and 100 - 35 = 65 for
    // the y range.
    FrameGraph graph(0, 0, 70, 35, 150, 100, nullptr);
    EXPECT_EQ(graph.AxisColor(), GetGridColor());
    EXPECT_EQ(graph.BackgroundColor(), GetBackgroundColor());
    EXPECT_FALSE(graph.Grid());
    EXPECT_TRUE(graph.Axes());
    EXPECT_EQ(graph.XRange(), 80);
    EXPECT_EQ(graph.YRange(), 65);
    // Erasing comes first, so that the checks on the axes see the background beside them and not
    // the canvas's own grey.
    graph.Erase(canvas.DC());
    EXPECT_EQ(canvas.At(150, 100), GetBackgroundColor()); // one pixel beyond width and height
    EXPECT_EQ(canvas.At(151, 100), TColor(7, 7, 7));
    graph.DrawAxes(canvas.DC());
    // The axes run one pixel outside the data area, at x 69 and y 34, where they meet; the pixels
    // just beyond them, 68 and 33, stay background.
    EXPECT_EQ(canvas.At(69, 34), GetGridColor());
    EXPECT_EQ(canvas.At(69, 99), GetGridColor());
    EXPECT_EQ(canvas.At(69, 100), GetBackgroundColor()); // LineTo leaves out its end
    EXPECT_EQ(canvas.At(149, 34), GetGridColor());
    EXPECT_EQ(canvas.At(68, 34), GetBackgroundColor());
    EXPECT_EQ(canvas.At(69, 33), GetBackgroundColor());
}

TEST_F(PlotModelTest, AxisTitlesAreLabelsInTheLabelColour) {
    FrameGraph graph(10, 20, 70, 40, 170, 120, nullptr);
    graph.LabelXAxis("Time");
    graph.LabelYAxis("Level");
    ASSERT_EQ(graph.Symbols().size(), 2u);
    // Halfway along the x range, (170 - 70) / 2 = 50, counted from the graph's origin at (10, 20).
    // The y title likewise takes half its range, (120 - 40) / 2 = 40.
    EXPECT_EQ(graph.Symbols()[0]->Position(), TPoint(10 + 50, 20 + 30));
    EXPECT_EQ(graph.Symbols()[1]->Position(), TPoint(10, 20 + 40));
    EXPECT_EQ(graph.Symbols()[0]->Color(), graph.LabelColor());
    Canvas canvas(200, 160, TColor(7, 7, 7));
    graph.DrawLabels(canvas.DC());
    // DrawLabels leaves the background colour set on the device; unlike a label's text colour, it
    // is not put back.
    EXPECT_EQ(canvas.DC().GetBkColor(), graph.BackgroundColor());
    EXPECT_GT(canvas.Count(graph.LabelColor(), QRect(0, 0, 200, 160)), 10);
}

} // namespace
