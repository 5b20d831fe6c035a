// The sweep data set and sweep graph: channel bands, direction letters,
// zero lines, grid, time axis, drawing of stored and live recordings.

#include "tests/docview/core/Canvas.h"
#include "tests/docview/core/TestRecordings.h"

#include "data/RawDataFile.h"
#include "docview/DataChannel.h"
#include "docview/DisplaySettings.h"
#include "docview/SweepGraph.h"
#include "platform/owl/Keyboard.h"

#include <gtest/gtest.h>

#include <memory>

using namespace docviewtest;
using OWL::TColor;
using OWL::TPoint;

namespace {

const TColor kGrey(128, 128, 128);

class SweepGraphTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureQtApp(); }

    // The graph starts at 0, 0 with margins of 70 pixels on the left and 35 at the bottom, so the
    // traces have width - 70 pixels across and the bands share height - 35. The recording is
    // passed by address and the graph goes on reading it, so each test declares the recording
    // first to let it outlive the graph.
    std::unique_ptr<TSweepGraph> MakeGraph(RawDataFile& recording, int width, int height,
                                           unsigned short mask = 0xFFFF, double multiplier = 4.0) {
        return std::make_unique<TSweepGraph>(0, 0, 70, 35, width, height, &recording, scales_,
                                             GlobalGraphColors(), mask, multiplier);
    }

    // Draws the graph as a sweep view paints it.
    static void Draw(TSweepGraph& graph, Canvas& canvas, int slow = 0) {
        // The device context is set up before anything is drawn, Show comes before the traces, and
        // InitializeData starts a new pass that DrawData then fills. The 0 given to DrawData marks
        // a stored recording. With a non-zero slow value the traces may still be incomplete on
        // return, and ContinueData has to finish them.
        OWL::TRect rect = canvas.Rect();
        SetupDC(canvas.DC(), rect);
        graph.Show(canvas.DC());
        graph.InitializeData(canvas.DC(), true);
        graph.DrawData(canvas.DC(), 0, slow);
    }

    static int PenWidth(HPEN pen) {
        // Reads the width back from the pen object itself, so the test sees the pen that drawing
        // would use.
        LOGPEN log;
        ::GetObject(pen, sizeof log, &log);
        return log.lopnWidth.x;
    }

    // Device rectangle of a channel's band (its extent is one band high).
    static QRect Band(const Canvas& canvas, const TDataChannel& channel, int band) {
        // Logical y counts up from the bottom while device rows count down from the top. An origin
        // at 300 on a canvas 400 high has its centre at row 100; a band of 45 then gives rows 80
        // to 120. The margin of about two pixels keeps ink of the neighbouring bands out of the
        // counts.
        const int centre = canvas.Height() - channel.Origin().y;
        return QRect(channel.Origin().x + 1, centre - band / 2 + 2, canvas.Width() - channel.Origin().x - 2,
                     band - 4);
    }

    double scales_[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    AppStringsScope strings_;
};

TEST_F(SweepGraphTest, DrawsTheWholeTraceForInspection) {
    auto recording = MakeRecording();
    Canvas canvas(1000, 700);
    auto graph = MakeGraph(*recording, 1000, 700);
    graph->Grid(true);
    Draw(*graph, canvas);
    canvas.SavePng("sweep_graph_whole_trace.png");
    EXPECT_EQ(graph->GetDataSet()->NumberOfGraphChannels(), 11);
    // Every channel drew in its colour inside its own band.
    for (int k = 0; k < 11; ++k) {
        // A short argument selects by position from the top of the drawing order, a plain int by
        // channel number. Position 0 is therefore channel 1 in this recording, and the cast cannot
        // be dropped without changing the meaning.
        const TDataChannel& channel = *graph->GetDataChannel(static_cast<short>(k));
        if (channel.ChannelNumber() == 1) {
            continue; // at rest the vertical channel is drawn in the threshold colour
        }
        // Eleven bands share 665 pixels, 60 each. The rectangle takes 50 rows around the origin
        // and begins just right of the axis at x = 70.
        const QRect band(71, 700 - channel.Origin().y - 25, 920, 50);
        EXPECT_GT(canvas.Count(channel.PlotColor(), band), 200) << channel.ChannelNumber();
    }
}

TEST_F(SweepGraphTest, EveryShownChannelGetsABandFromTheTopDown) {
    auto recording = MakeRecording();
    auto graph = MakeGraph(*recording, 1000, 700);
    const int band = (700 - 35) / 11; // 60
    // Pixels per sample unit: the band height times the multiplier of 4, spread over the 65536
    // values of 16 bits. For a band of 60 this is about 0.0037. The jaw channels below use half of
    // it with the sign reversed.
    const double base = band * 4.0 / 65536.0;
    struct Expect {
        int number;
        int originY;
        double scale;
        const char* label;
    } expected[] = {
        {1, 700 - band / 2 + band / 4, -0.5 * base, "Vert"},
        {0, 700 - band / 2 - band + band / 4, -0.5 * base, "A/P"},
        {3, 700 - band / 2 - 2 * band, -0.5 * base, "Lat"},
        {4, 700 - band / 2 - 3 * band, base, "LTA"},
        {11, 700 - band / 2 - 10 * band, base, "RSCM"},
    };
    for (const Expect& e : expected) {
        TDataChannel* channel = graph->GetDataChannel(e.number);
        ASSERT_NE(channel, nullptr) << e.number;
        EXPECT_EQ(channel->Origin(), TPoint(70, e.originY)) << e.number;
        // The extent gives the right edge of the graph, 70 + 930, and a y one band height above
        // the origin.
        EXPECT_EQ(channel->Extent(), TPoint(70 + 930, e.originY + band)) << e.number;
        EXPECT_NEAR(channel->VerticalScale(), e.scale, 1e-12) << e.number;
        EXPECT_NE(channel->FindLabel(e.label), nullptr) << e.number;
        EXPECT_EQ(channel->PlotColor(), GlobalGraphColors()[e.number]);
    }
    // Positions run from 0 to 10 here, so 11 is the first past the end and yields null. The int
    // lookup also yields null for a channel number that the recording lacks.
    EXPECT_EQ(graph->GetDataChannel(static_cast<short>(0))->ChannelNumber(), 1);
    EXPECT_EQ(graph->GetDataChannel(static_cast<short>(11)), nullptr);
    EXPECT_EQ(graph->GetDataChannel(2), nullptr); // not recorded
}

TEST_F(SweepGraphTest, JawChannelsCarryDirectionLettersArrowsAndWidePens) {
    RecordingOptions options;
    options.rotations = true;
    options.frames = 1000;
    auto recording = MakeRecording(options);
    auto graph = MakeGraph(*recording, 1000, 800);
    struct Letters {
        int number;
        const char* first;
        const char* second;
    } letters[] = {{1, "C", "O"},       {0, "A", "P"},       {3, "R", "L"},
                   {2, "R-Fwd", "L-Fwd"}, {12, "R-Dwn", "L-Dwn"}, {13, "O", "C"}};
    for (const Letters& l : letters) {
        TDataChannel* channel = graph->GetDataChannel(l.number);
        ASSERT_NE(channel, nullptr);
        EXPECT_NE(channel->FindLabel(l.first), nullptr) << l.number;
        EXPECT_NE(channel->FindLabel(l.second), nullptr) << l.number;
        int arrows = 0;
        for (const auto& symbol : channel->Symbols()) {
            // Labels and arrows are held in one list through a common base, so the type has to be
            // asked for; a successful cast adds 1.
            arrows += dynamic_cast<TGraphArrow*>(symbol.get()) != nullptr;
        }
        EXPECT_EQ(arrows, 2) << l.number;
        EXPECT_EQ(PenWidth(channel->ScreenPen()), 2) << l.number;
    }
    TDataChannel* emg = graph->GetDataChannel(4);
    ASSERT_NE(emg, nullptr);
    EXPECT_EQ(emg->Symbols().size(), 1u); // the label alone
    EXPECT_EQ(PenWidth(emg->ScreenPen()), 1);
    // The first arrow of the vertical band points up from the band's centre.
    const auto* arrow = dynamic_cast<TGraphArrow*>(graph->GetDataChannel(1)->Symbols()[3].get());
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->Position().x, 70 - 6);
    // The y axis is logical and grows upwards, so the start is the upper end, and the head sits
    // there.
    EXPECT_GT(arrow->Position().y, arrow->End().y);
    EXPECT_TRUE(arrow->HeadAtStart());
}

TEST_F(SweepGraphTest, AMaskWithoutRecordedChannelsDrawsNoData) {
    RecordingOptions options;
    options.frames = 1000;
    auto recording = MakeRecording(options);
    // Mask bits correspond to channel numbers, and this recording was made without the rotation
    // channels. The band height normally comes from dividing by the number of channels, so a graph
    // with none must still be built and drawn.
    auto graph = MakeGraph(*recording, 600, 400, 1u << 13); // only sagittal rotation
    EXPECT_EQ(graph->GetDataSet()->NumberOfGraphChannels(), 0);
    Canvas canvas(600, 400);
    Draw(*graph, canvas);
    for (int number = 0; number <= 11; ++number) {
        EXPECT_EQ(canvas.Count(GlobalGraphColors()[number], QRect(71, 40, 529, 300)), 0) << number;
    }
    // Only the EMG channels of the mask.
    auto emgOnly = MakeGraph(*recording, 600, 400, 0x0FF0);
    EXPECT_EQ(emgOnly->GetDataSet()->NumberOfGraphChannels(), 8);
    EXPECT_EQ(emgOnly->GetDataChannel(1), nullptr);
}

TEST_F(SweepGraphTest, VibrationWithTranslationShowsTheSlantUnlessTheJointDisplayIsOn) {
    RecordingOptions options;
    options.frames = 2000;
    options.vibration = true;
    auto recording = MakeRecording(options);
    {
        auto graph = MakeGraph(*recording, 800, 600);
        // In this display channel 1 carries the slant label instead of its usual one, and channel
        // 0 gets no band.
        EXPECT_TRUE(graph->GetDataSet()->Slant());
        ASSERT_NE(graph->GetDataChannel(1), nullptr);
        EXPECT_NE(graph->GetDataChannel(1)->FindLabel("Slant"), nullptr);
        EXPECT_EQ(graph->GetDataChannel(1)->FindLabel("Vert"), nullptr);
        EXPECT_EQ(graph->GetDataChannel(0), nullptr);
        // The threshold stays at the plain 4 here. An ordinary 16-bit recording converts 4 mm to
        // 3276 sample units.
        EXPECT_EQ(graph->GetDataSet()->COThreshold(), 4);
        Canvas canvas(800, 600);
        graph->Grid(true);
        Draw(*graph, canvas);
        canvas.SavePng("sweep_graph_slant.png");
    }
    // The setting is read while the graph is being built. It is switched back directly afterwards
    // so that it does not leak into other tests, and the checks below show that the graph keeps
    // what it read.
    SpecialLicense(true);
    auto graph = MakeGraph(*recording, 800, 600);
    SpecialLicense(false);
    EXPECT_FALSE(graph->GetDataSet()->Slant());
    EXPECT_NE(graph->GetDataChannel(1)->FindLabel("Vert"), nullptr);
    EXPECT_NE(graph->GetDataChannel(0), nullptr);
}

TEST_F(SweepGraphTest, AQuickScanHidesTheAnteriorAndLateralBands) {
    RecordingOptions options;
    options.frames = 500;
    options.quickScan = true;
    auto recording = MakeRecording(options);
    auto graph = MakeGraph(*recording, 800, 600);
    EXPECT_EQ(graph->GetDataChannel(0), nullptr);
    EXPECT_EQ(graph->GetDataChannel(3), nullptr);
    EXPECT_NE(graph->GetDataChannel(1), nullptr);
    // Two of the usual eleven channels are hidden.
    EXPECT_EQ(graph->GetDataSet()->NumberOfGraphChannels(), 9);
}

TEST_F(SweepGraphTest, LiveDrawingWaitsForEnoughFrames) {
    struct Case {
        unsigned short rate;
        // Each rate is tried one frame below its limit and exactly at it. The limit is neither a
        // fixed count nor a fixed time: 50 frames are 50 ms at 1000 Hz, whereas 80 frames are 2 s
        // at 40 Hz.
        unsigned int frames;
        bool draws;
    } cases[] = {{1000, 49, false}, {1000, 50, true}, {40, 79, false}, {40, 80, true}};
    for (const Case& c : cases) {
        RecordingOptions options;
        options.rate = c.rate;
        options.frames = c.frames;
        options.jaw = false;
        auto recording = MakeRecording(options);
        Canvas canvas(300, 300);
        auto graph = MakeGraph(*recording, 300, 300);
        // The window of 200 frames is longer than any of the recordings, as when a sweep is still
        // being filled.
        graph->DataLimits(0, 200, true);
        OWL::TRect rect = canvas.Rect();
        SetupDC(canvas.DC(), rect);
        // The steps are written out because Draw passes 0 for a stored recording, while the 1
        // below makes this a live one. Show is left out, so the counted ink can only come from the
        // traces.
        graph->InitializeData(canvas.DC(), true);
        graph->DrawData(canvas.DC(), 1, 0);
        const int drawn = canvas.Count(GlobalGraphColors()[4], QRect(70, 0, 230, 300));
        EXPECT_EQ(drawn > 0, c.draws) << c.rate << " Hz, " << c.frames << " frames";
    }
}

TEST_F(SweepGraphTest, SamplesAtTheConvertersLimitAreDrawnWithTheThickPen) {
    RecordingOptions options;
    options.frames = 1000;
    options.jaw = false;
    auto plain = MakeRecording(options);
    // The two recordings differ only in this option, so the plain one serves as the control.
    options.saturatedFrames = {500};
    auto saturated = MakeRecording(options);
    Canvas plainCanvas(500, 400);
    Canvas saturatedCanvas(500, 400);
    auto plainGraph = MakeGraph(*plain, 500, 400);
    auto saturatedGraph = MakeGraph(*saturated, 500, 400);
    Draw(*plainGraph, plainCanvas);
    Draw(*saturatedGraph, saturatedCanvas);
    const TDataChannel& channel = *saturatedGraph->GetDataChannel(6);
    const int band = (400 - 35) / 8;
    const QRect area = Band(saturatedCanvas, channel, band);
    // The grid is off and the plain graph has none of this colour in the band. What the saturated
    // graph shows there must come from the thick pen.
    EXPECT_EQ(plainCanvas.Count(GetGridColor(), area), 0);
    EXPECT_GT(saturatedCanvas.Count(GetGridColor(), area), 6);
    // Three pixels wide around the saturated column.
    const int column = 70 + static_cast<int>(500 / saturatedGraph->DataFactor());
    EXPECT_GE(saturatedCanvas.Count(GetGridColor(), QRect(column - 1, area.top(), 3, area.height())), 6);
    // From four pixels further on the colour must be gone, which shows that the normal pen is
    // taken up again after the saturated column.
    EXPECT_EQ(saturatedCanvas.Count(GetGridColor(), QRect(column + 4, area.top(), 40, area.height())), 0);
}

// Traces that swing far beyond their bands stay above the time axis: its
// labels below it keep clear of them.
TEST_F(SweepGraphTest, TracesAreClippedAboveTheTimeAxis) {
    RecordingOptions options;
    options.frames = 1000;
    options.jaw = false;
    options.saturatedFrames = {200, 201, 202, 600, 601, 602};
    auto recording = MakeRecording(options);
    Canvas canvas(500, 400);
    // A multiplier of 400 is a hundred times the usual one, so even moderate samples leave their
    // bands.
    auto graph = MakeGraph(*recording, 500, 400, 0xFFFF, 400.0);
    Draw(*graph, canvas);
    canvas.SavePng("sweep_graph_clipped_traces.png");
    // The axis lies at logical y = 35. The lower area covers the 34 rows beneath it and the upper
    // one ends at row 363, so the axis itself falls in neither.
    const QRect belowAxis(71, 400 - 34, 500 - 72, 34);
    const QRect aboveAxis(71, 0, 500 - 72, 400 - 36);
    int drawn = 0;
    for (short k = 0; k < graph->GetDataSet()->NumberOfGraphChannels(); ++k) {
        const TDataChannel& channel = *graph->GetDataChannel(k);
        EXPECT_EQ(canvas.Count(channel.PlotColor(), belowAxis), 0) << channel.ChannelNumber();
        drawn += canvas.Count(channel.PlotColor(), aboveAxis);
    }
    // Without this check a graph that drew nothing at all would pass the clipping test.
    EXPECT_GT(drawn, 500);
}

TEST_F(SweepGraphTest, DataLimitsSetTheSamplesPerPixelAndIgnoreAnEmptyCount) {
    RecordingOptions options;
    options.frames = 3000;
    auto recording = MakeRecording(options);
    auto graph = MakeGraph(*recording, 670, 400);
    // The plot is 670 - 70 = 600 pixels wide, so 3000 samples make 5 per pixel. The 300 samples
    // set next give 0.5, fewer samples than pixels.
    EXPECT_DOUBLE_EQ(graph->DataFactor(), 3000.0 / 600);
    graph->DataLimits(1000, 300, false);
    EXPECT_EQ(graph->GetDataSet()->DataOffset(), 1000u);
    EXPECT_EQ(graph->GetDataSet()->TotalSampleLength(), 300u);
    EXPECT_DOUBLE_EQ(graph->DataFactor(), 0.5);
    EXPECT_FALSE(graph->WholeTrace());
    // A count of 0 rejects the whole call: neither the offset of 5 nor the whole-trace flag may
    // take effect.
    graph->DataLimits(5, 0, true);
    EXPECT_EQ(graph->GetDataSet()->DataOffset(), 1000u);
    EXPECT_EQ(graph->GetDataSet()->TotalSampleLength(), 300u);
    EXPECT_FALSE(graph->WholeTrace());
}

TEST_F(SweepGraphTest, AZoomedWindowStartsAtItsFirstSample) {
    RecordingOptions options;
    options.frames = 3000;
    options.jaw = false;
    auto recording = MakeRecording(options);
    Canvas whole(670, 300);
    Canvas zoomed(670, 300);
    auto wholeGraph = MakeGraph(*recording, 670, 300);
    auto zoomedGraph = MakeGraph(*recording, 670, 300);
    zoomedGraph->DataLimits(1900, 600, true); // one frame per pixel from 1.9 s
    Draw(*wholeGraph, whole);
    Draw(*zoomedGraph, zoomed);
    zoomed.SavePng("sweep_graph_zoomed.png");
    // The clench is at its strongest at 2.1 s: the zoomed window swings wide
    // from its left edge on, while the first second of the whole trace is quiet.
    const TDataChannel& channel = *zoomedGraph->GetDataChannel(4);
    const int band = (300 - 35) / 8;
    // Cutting 500 pixels off the right leaves 98 columns. They span 98 ms from 1.9 s on in the
    // zoomed graph, but at 5 frames per pixel the first 490 ms of the whole trace. Both graphs
    // have the same size, so one rectangle fits both.
    const QRect left = Band(zoomed, channel, band).adjusted(0, 0, -500, 0);
    EXPECT_GT(zoomed.InkHeight(channel.PlotColor(), left), 3 * whole.InkHeight(channel.PlotColor(), left));
}

TEST_F(SweepGraphTest, TheTimeAxisHasMinorTicksOnlyForMidSizedSteps) {
    RecordingOptions options;
    options.frames = 10000;
    options.jaw = false;
    auto recording = MakeRecording(options);
    const TColor axis = GetGridColor();
    // 1000 samples over 400 pixels: a 250 ms step, 100 pixels apart,
    // labelled every 500 ms, with 3-pixel ticks every 100 ms between.
    {
        Canvas canvas(470, 300);
        auto graph = MakeGraph(*recording, 470, 300);
        // Each pixel stands for 2.5 ms, so the 100 ms tick falls at 40 pixels and the 250 ms step
        // at 100. The probe at 20 pixels is 50 ms, where no tick belongs.
        graph->DataLimits(0, 1000, true);
        Draw(*graph, canvas);
        canvas.SavePng("sweep_graph_axis_250ms.png");
        EXPECT_EQ(canvas.AtLogical(69 + 100, 31), axis);  // a major tick, 5 pixels
        EXPECT_EQ(canvas.AtLogical(69 + 40, 32), axis);   // a minor tick at 100 ms
        EXPECT_NE(canvas.AtLogical(69 + 40, 30), axis);   // only 3 pixels long
        EXPECT_NE(canvas.AtLogical(69 + 20, 32), axis);
    }
    // 10000 samples over 200 pixels: a 2000 ms step, no minor ticks.
    {
        Canvas canvas(270, 300);
        auto graph = MakeGraph(*recording, 270, 300);
        // The whole trace gives 50 ms per pixel, which puts the 2000 ms step at 40 pixels. The
        // probes at 20 and 2 pixels are 1000 ms and 100 ms, places where minor ticks could have
        // been expected.
        Draw(*graph, canvas);
        canvas.SavePng("sweep_graph_axis_2000ms.png");
        EXPECT_EQ(canvas.AtLogical(69 + 40, 31), axis);
        EXPECT_NE(canvas.AtLogical(69 + 20, 32), axis);
        EXPECT_NE(canvas.AtLogical(69 + 2, 32), axis);
    }
}

TEST_F(SweepGraphTest, ZeroLinesGridAndTextsFrameTheData) {
    auto recording = MakeRecording();
    Canvas plain(800, 600);
    Canvas gridded(800, 600);
    auto plainGraph = MakeGraph(*recording, 800, 600);
    auto griddedGraph = MakeGraph(*recording, 800, 600);
    griddedGraph->Grid(true);
    Draw(*plainGraph, plain);
    Draw(*griddedGraph, gridded);
    gridded.SavePng("sweep_graph_gridded.png");
    // The lateral channel's zero line, grey, along its origin.
    const int row = 600 - plainGraph->GetDataChannel(3)->Origin().y;
    // The bound is far below the 730 pixels of the row, which leaves room for gaps in the line and
    // for the trace crossing it.
    EXPECT_GT(plain.Count(kGrey, QRect(70, row, 730, 1)), 100);
    // Grid dots in the EMG bands only with the grid on.
    const TDataChannel& emg = *plainGraph->GetDataChannel(9);
    // Both graphs have the same size and channels, so the band found on the plain one also fits
    // the gridded one.
    const QRect band = Band(plain, emg, (600 - 35) / 11);
    EXPECT_EQ(plain.Count(GetGridColor(), band), 0);
    EXPECT_GT(gridded.Count(GetGridColor(), band), 50);
    // Date and start time in the bottom-left corner, the description at the
    // top left.
    EXPECT_GT(plain.CountOther(GetBackgroundColor(), QRect(0, 600 - 30, 68, 30)), 40);
    EXPECT_GT(plain.CountOther(GetBackgroundColor(), QRect(0, 0, 200, 14)), 40);
}

TEST_F(SweepGraphTest, NothingIsDrawnBeyondTheGraphsRightEdge) {
    RecordingOptions options;
    options.frames = 4000;
    auto recording = MakeRecording(options);
    // The canvas is 300 pixels wider than the graph and filled with a distinctive colour, so a
    // single stray pixel to the right changes the count.
    Canvas canvas(700, 400, TColor(1, 2, 3));
    auto graph = MakeGraph(*recording, 400, 400);
    // Three quarters of the recording lie after the window, so drawing that failed to stop at its
    // end would run past the right edge.
    graph->DataLimits(0, 1000, true); // only a quarter of the trace
    Draw(*graph, canvas);
    EXPECT_EQ(canvas.Count(TColor(1, 2, 3), QRect(402, 0, 298, 400)), 298 * 400);
}

TEST_F(SweepGraphTest, ASlowDrawingDrawsEachColumnWhenItsTimeHasCome) {
    RecordingOptions options;
    options.frames = 60;
    options.jaw = false;
    auto recording = MakeRecording(options);
    Canvas atOnce(130, 200);
    auto whole = MakeGraph(*recording, 130, 200); // one frame (1 ms) per pixel
    Draw(*whole, atOnce);
    EXPECT_FALSE(whole->DataPending());

    Canvas canvas(130, 200);
    auto graph = MakeGraph(*recording, 130, 200);
    const TColor colour = graph->GetDataChannel(4)->PlotColor();
    // The factor 2 stretches each frame from 1 ms to 2 ms, so the 60 frames take 120 ms.
    Draw(*graph, canvas, 2); // twice the recording's 60 ms
    ASSERT_TRUE(graph->DataPending()) << "the paint draws the first column only";
    EXPECT_EQ(canvas.Count(colour, QRect(72, 0, 58, 200)), 0);
    // At 2 ms per frame, 19 ms in: the columns of the first nine frames
    // after the first one.
    EXPECT_TRUE(graph->ContinueData(canvas.DC(), 19.0));
    EXPECT_GT(canvas.Count(colour, QRect(70, 0, 10, 200)), 5);
    EXPECT_EQ(canvas.Count(colour, QRect(81, 0, 49, 200)), 0);
    // A call before the next column is due draws nothing more.
    const QImage before = canvas.Image();
    // The tenth frame is due at 20 ms, so at 19.5 ms the image has to stay identical, though the
    // drawing is still pending.
    EXPECT_TRUE(graph->ContinueData(canvas.DC(), 19.5));
    EXPECT_EQ(canvas.Image(), before);
    // After the recording's doubled time the trace is complete, as drawn at once.
    EXPECT_FALSE(graph->ContinueData(canvas.DC(), 120.0));
    EXPECT_FALSE(graph->DataPending());
    // Drawing in pieces must join the columns just as one pass does; a gap between two calls would
    // lower the count.
    EXPECT_EQ(canvas.Count(colour, QRect(70, 0, 60, 200)), atOnce.Count(colour, QRect(70, 0, 60, 200)));
    EXPECT_FALSE(graph->ContinueData(canvas.DC(), 200.0));
}

TEST_F(SweepGraphTest, OnlyAStoredTracesSlowDrawingIsLeftPending) {
    RecordingOptions options;
    options.frames = 600;
    options.jaw = false;
    auto recording = MakeRecording(options);
    Canvas canvas(400, 200);
    auto graph = MakeGraph(*recording, 400, 200);
    Draw(*graph, canvas, 0);
    EXPECT_FALSE(graph->DataPending());
    graph->InitializeData(canvas.DC(), true);
    // The 50 marks the recording as live, which overrides the slow value of 4 that leaves a stored
    // trace pending just below.
    graph->DrawData(canvas.DC(), 50, 4); // live: never paced
    EXPECT_FALSE(graph->DataPending());
    Draw(*graph, canvas, 4);
    EXPECT_TRUE(graph->DataPending());
    // A new pass forgets what was pending.
    graph->InitializeData(canvas.DC(), true);
    EXPECT_FALSE(graph->DataPending());
    EXPECT_FALSE(graph->ContinueData(canvas.DC(), 1e9));
}

TEST_F(SweepGraphTest, TheCentricOcclusionThresholdIsInMillimetres) {
    RecordingOptions options;
    options.frames = 100;
    auto recording = MakeRecording(options);
    auto graph = MakeGraph(*recording, 400, 300);
    // 16 bits, gain code 0: 80 / 65536 mm per unit; 4 mm by default.
    EXPECT_EQ(graph->GetDataSet()->COThreshold(), static_cast<int>(4 / (80.0 / 65536)));
    graph->GetDataSet()->SetCOThreshold(2.0);
    EXPECT_EQ(graph->GetDataSet()->COThreshold(), static_cast<int>(2 / (80.0 / 65536)));
    options.gainCode = 48; // high gain: a quarter
    auto high = MakeRecording(options);
    auto highGraph = MakeGraph(*high, 400, 300);
    EXPECT_TRUE(highGraph->GetDataSet()->HighGain());
    // The conversion is cut to a whole number before the division by 4, which is then an integer
    // division. Dividing first and cutting later could round differently.
    EXPECT_EQ(highGraph->GetDataSet()->COThreshold(), static_cast<int>(4 / (high->gain_as_float(0) * 80)) / 4);
    options.width = 8;
    auto eight = MakeRecording(options);
    // The options still hold gain code 48, so the quarter applies here as well. 3 / 4 is an
    // integer division, and the expected threshold is 0.
    EXPECT_EQ(MakeGraph(*eight, 400, 300)->GetDataSet()->COThreshold(), 3 / 4);
}

TEST_F(SweepGraphTest, CuttingTheRecordingBackErasesTheColumnsAfterIt) {
    RecordingOptions options;
    options.frames = 2000;
    options.jaw = false;
    auto recording = MakeRecording(options);
    Canvas canvas(470, 300);
    auto graph = MakeGraph(*recording, 470, 300);
    Draw(*graph, canvas);
    const double factor = graph->DataFactor();
    graph->SetOffset(1000, &canvas.DC());
    // 2000 frames over 400 pixels make 5 per pixel, so the cut at frame 1000 falls at x = 200 from
    // the axis.
    const int x = static_cast<int>(std::lround(1000 / factor));
    EXPECT_DOUBLE_EQ(graph->GetDataSet()->GetXPosition(), x);
    const TColor colour = graph->GetDataChannel(4)->PlotColor();
    // The rows stop at 260, above the time axis, so that only the traces are judged. The check
    // below ends two pixels before the cut and shows that the earlier part was kept.
    EXPECT_EQ(canvas.Count(colour, QRect(70 + x, 0, 400 - x, 260)), 0);
    EXPECT_GT(canvas.Count(colour, QRect(70, 0, x - 2, 260)), 0);
    // Without a last point the next column begins a new line. Otherwise it would be joined to a
    // point that has just been erased.
    EXPECT_FALSE(graph->GetDataChannel(4)->HasLastPoint());
}

TEST_F(SweepGraphTest, TheAverageVariantDrawsEmgBarsFromZeroLines) {
    RecordingOptions options;
    options.frames = 2000;
    options.rectifiedEmg = true;
    auto recording = MakeRecording(options);
    Canvas canvas(600, 500);
    // Built directly because MakeGraph makes the other graph class; margins, scales and multiplier
    // are the same.
    TSweepAverageGraph graph(0, 0, 70, 35, 600, 500, recording.get(), scales_, GlobalGraphColors(), 0xFFFF,
                             4.0);
    const int count = graph.GetDataSet()->NumberOfGraphChannels();
    ASSERT_EQ(count, 11);
    // This variant sets another 20 pixels aside: 445 / 11 gives bands of 40. Each origin is a
    // multiple of the band below the top, 460 and then 420, so the bars have the full band above
    // their zero line.
    const int band = (500 - 35 - 20) / count;
    EXPECT_EQ(graph.GetDataChannel(static_cast<short>(0))->Origin(), TPoint(70, 500 - band));
    EXPECT_EQ(graph.GetDataChannel(static_cast<short>(1))->Origin(), TPoint(70, 500 - 2 * band));
    graph.Grid(true);
    Draw(graph, canvas);
    canvas.SavePng("sweep_average_graph.png");
    const TDataChannel& emg = *graph.GetDataChannel(5);
    EXPECT_EQ(canvas.AtLogical(520, emg.Origin().y), emg.PlotColor()); // the zero line
    // Bars rise from it during the clench (around 2 s of the 2 s shown, the
    // strongest part lies near the right).
    const int top = 500 - emg.Origin().y - band + 2;
    EXPECT_GT(canvas.InkHeight(emg.PlotColor(), QRect(300, top, 280, band - 3)), 3);
}

} // namespace
