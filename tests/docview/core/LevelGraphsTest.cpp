// The average-level sweep (averages printed beside the EMG channels of a
// recording in progress, paced by the millisecond clock) and the bar graph
// (layout of its bars, full scale, caption, the moving averages it feeds).

#include "tests/docview/core/Canvas.h"
#include "tests/docview/core/TestRecordings.h"

#include "data/RawDataFile.h"
#include "docview/AverageLevelsGraph.h"
#include "docview/BarGraph.h"
#include "docview/DataChannel.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/DC.h"
#include "platform/win/MultimediaClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

using namespace docviewtest;
using OWL::TColor;
using OWL::TPoint;
using OWL::TRect;

namespace {

// The test's millisecond clock.
DWORD clockNow = 0;
// Time stands still until a test changes clockNow, so an interval can be checked to the
// millisecond.
DWORD TestClock() {
    return clockNow;
}

// Runs the average-level sweep on a canvas and a hand-set clock. SetUp starts the sweep at 10000
// ms, and the times in the tests count from there.
class AverageLevelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureQtApp();
        // The clock is replaced for the whole process, so the previous one is kept for TearDown to
        // put back. This has to come before InitializeData, which starts the interval.
        previousClock_ = win::SetMillisecondClock(&TestClock);
        RecordingOptions options;
        options.frames = 600;
        recording_ = MakeRecording(options);
        graph_ =
            std::make_unique<TAverageLevelsGraph>(0, 0, 70, 35, kWidth, kHeight, recording_.get(),
                                                  nullptr, GlobalGraphColors(), 0xFFFF, 4.0);
        data_ = graph_->GetAverageDataSet();
        OWL::TRect rect = canvas_.Rect();
        SetupDC(canvas_.DC(), rect);
        // The real-time window shows six seconds while the recording grows.
        graph_->DataLimits(0, 6000, true);
        graph_->Show(canvas_.DC());
        // The start time has to be set before InitializeData: the first print is due one second
        // later, at 11000.
        clockNow = 10000;
        graph_->InitializeData(canvas_.DC(), false);
    }
    void TearDown() override { win::SetMillisecondClock(previousClock_); }

    // One drawing of the real-time window at `now`, `elapsed` ms after the last.
    void DrawAt(DWORD now, int elapsed = 20) {
        // The clock and the elapsed time are separate inputs: a test can report a long gap between
        // drawings without moving the clock to match.
        clockNow = now;
        graph_->DrawData(canvas_.DC(), elapsed, 0);
    }

    // Whether anything was printed since the printed positions were forgotten.
    bool Printed() const {
        // A printed position of (0, 0) stands for "nothing printed", which is also what
        // ForgetPrinted brings back.
        for (int k = 0; k < data_->NumberOfGraphChannels(); ++k) {
            if (data_->PrintedAt(k) != TPoint(0, 0)) {
                return true;
            }
        }
        return false;
    }

    // Mean |sample - baseline| x gain x 1600 of a slot over the whole recording.
    double ExpectedAverage(int slot) const {
        // Samples are stored frame by frame with the channels interleaved, so a slot's sample in a
        // frame lies at frame x channels + slot.
        const unsigned channels = recording_->NumberOfChannels();
        double sum = 0.0;
        for (unsigned frame = 0; frame < recording_->SampleCount(); ++frame) {
            // The sample becomes an int before the subtraction, so that one below the baseline
            // gives a negative difference for abs to turn round.
            sum += std::abs(static_cast<int>((*recording_)[frame * channels + slot]) -
                            data_->GetBaseline(slot));
        }
        // Needs at least one frame; SetUp records 600. The sum is a double, so the division keeps
        // its fraction.
        return sum / recording_->SampleCount() * recording_->gain_as_float(slot) * 1600.0;
    }

    static constexpr int kWidth = 1000;
    static constexpr int kHeight = 700;
    win::MillisecondClock previousClock_ = nullptr;
    // Declared before graph_, and therefore destroyed after it: the graph holds a plain pointer to
    // the recording.
    std::unique_ptr<RawDataFile> recording_;
    std::unique_ptr<TAverageLevelsGraph> graph_;
    // Borrowed from graph_ and not deleted here.
    TAverageLevelsDataSet* data_ = nullptr;
    Canvas canvas_{kWidth, kHeight, GetBackgroundColor()};
};

TEST_F(AverageLevelsTest, PrintsTheEMGAveragesOneSecondAfterTheStart) {
    // 999 ms after the start is one short of the interval; the drawing at 11000 is the first that
    // is due. The averages still cover all 600 frames, including those taken in by the drawing
    // that printed nothing.
    DrawAt(10999);
    EXPECT_FALSE(Printed());
    DrawAt(11000);
    canvas_.SavePng("average_levels_graph.png");
    ASSERT_TRUE(Printed());

    const int x = static_cast<int>(data_->GetXPosition());
    EXPECT_NEAR(x, 93, 1); // every frame drawn: 600 of 6000 frames over 930 columns
    for (int k = 0; k < data_->NumberOfGraphChannels(); ++k) {
        // Three numberings meet here: k is the place in the graph, number the channel's own
        // number, and slot its place within a recorded frame.
        const TDataChannel* channel = data_->GetDataChannel(k);
        const int number = channel->ChannelNumber();
        const int slot = recording_->GetChannelOrder(number);
        // Averages belong to channels 4 to 11; the others must keep the empty position.
        if (number < 4 || number > 11) {
            EXPECT_EQ(data_->PrintedAt(k), TPoint(0, 0)) << "channel " << number;
            continue;
        }
        // The print lies at the sweep's x, four units below the channel's origin, because logical
        // y grows upward.
        const TPoint at = channel->Origin() + TPoint(x, -4);
        EXPECT_EQ(data_->PrintedAt(k), at) << "channel " << number;
        EXPECT_NEAR(data_->LastAverage(k), ExpectedAverage(slot), 1e-6) << "channel " << number;
        // The text in the grid colour, hanging below its point.
        EXPECT_GT(canvas_.Count(GetGridColor(), QRect(at.x, kHeight - at.y, 40, 14)), 5)
            << "channel " << number;
    }
}

TEST_F(AverageLevelsTest, AHeldUpDrawingRestartsTheIntervalWithAnExtra100Ms) {
    DrawAt(11000);
    ASSERT_TRUE(Printed());
    // Clears the first print, so that a position found later can only come from a new one.
    data_->ForgetPrinted();
    DrawAt(11500, 101); // held up: nothing now, the next one at 11500 + 1000 + 100
    // Without the restart a print would have been due at 12000, so finding none at 12599 shows
    // that the interval was moved; 12600 is the first moment that counts.
    DrawAt(12599);
    EXPECT_FALSE(Printed());
    DrawAt(12600);
    EXPECT_TRUE(Printed());
}

TEST_F(AverageLevelsTest, TheIntervalSetTakesEffectFromTheNextStart) {
    // Set while the sweep is running: the print at 11000 is still followed by a full second, so
    // 11250 brings nothing.
    data_->SetInterval(250);
    DrawAt(11000);
    data_->ForgetPrinted();
    DrawAt(11250);
    EXPECT_FALSE(Printed()); // still one second
    clockNow = 20000;
    // The new start picks up the 250 ms. After the print at 21000 the next one is due at 21250,
    // and 21249 is still too early.
    graph_->InitializeData(canvas_.DC(), false);
    DrawAt(21000);
    data_->ForgetPrinted();
    DrawAt(21249);
    EXPECT_FALSE(Printed());
    DrawAt(21250);
    EXPECT_TRUE(Printed());
}

TEST_F(AverageLevelsTest, WithoutNewFramesTheAveragesStay) {
    DrawAt(11000);
    double averages[16];
    // 7.0 is a marker. CalcAverages has to leave the array alone when there are no new frames, so
    // any value it wrote would show.
    std::fill(std::begin(averages), std::end(averages), 7.0);
    data_->CalcAverages(averages); // everything was read already
    for (double average : averages) {
        EXPECT_EQ(average, 7.0);
    }
    // A later print shows the same values again rather than zeros.
    const double before = data_->LastAverage(3);
    // A print is due again at 12000, although the recording has not grown since the last one.
    DrawAt(12000);
    EXPECT_EQ(data_->LastAverage(3), before);
}

TEST_F(AverageLevelsTest, CuttingTheRecordingBackMovesTheSweepAndForgetsThePrints) {
    DrawAt(11000);
    ASSERT_TRUE(Printed());
    // Cuts the sweep from 600 frames back to 300.
    graph_->SetOffset(300, &canvas_.DC());
    EXPECT_FALSE(Printed());
    // About 6.45 frames share a column (6000 over 930), so 300 frames end at 46.5, cut to 46; the
    // sweep stood at 93 before.
    const int newX = static_cast<int>(300 / graph_->DataFactor());
    EXPECT_EQ(static_cast<int>(data_->GetXPosition()), newX);
    // From the new x to 100 columns past the old one the data area is erased.
    const QRect erased(70 + newX + 1, 40, 93 + 100 - newX - 2, kHeight - 80);
    EXPECT_EQ(canvas_.CountOther(GetBackgroundColor(), erased), 0);
}

// ---------------------------------------------------------------------------
// Bar graph

class BarGraphTest : public ::testing::Test {
protected:
    // Each test builds its own recording and graph; the fixture adds just the Qt application they
    // draw with.
    void SetUp() override { EnsureQtApp(); }

    // A canvas prepared as the real-time window prepares its DC.
    static std::unique_ptr<Canvas> Surface(int width, int height) {
        // Starts in a grey of its own, so that background pixels found later come from the graph's
        // erasing and not from the empty canvas.
        auto canvas = std::make_unique<Canvas>(width, height, TColor(9, 9, 9));
        OWL::TRect rect = canvas->Rect();
        SetupDC(canvas->DC(), rect);
        return canvas;
    }

    // Without the jaw channels the recording holds the eight EMG channels, numbers 4 to 11, so the
    // bar with index i belongs to channel 4 + i.
    static std::unique_ptr<RawDataFile> EmgOnly(unsigned char magnification = 1) {
        RecordingOptions options;
        options.jaw = false;
        options.frames = 300;
        options.magnification = magnification;
        return MakeRecording(options);
    }
};

TEST_F(BarGraphTest, EightBarsInAWideAreaTakeTwoRows) {
    auto recording = EmgOnly();
    TBarGraphDataSet data(recording.get(), 0xFFFF, nullptr, TPoint(0, 0), TPoint(0, 0),
                          TPoint(600, 300), GlobalGraphColors(), 4);
    ASSERT_EQ(data.NumberOfIndicators(), 8);
    // The bars fill a column before moving right: even indexes lie in the row at 75, odd ones in
    // the row at 200, and the columns are 148 apart. Index 5 is thus the third column's second
    // row, {312, 200, 431, 250}.
    const TRect expected[] = {{16, 75, 135, 125},   {16, 200, 135, 250}, {164, 75, 283, 125},
                              {164, 200, 283, 250}, {312, 75, 431, 125}, {312, 200, 431, 250},
                              {460, 75, 579, 125},  {460, 200, 579, 250}};
    for (int i = 0; i < 8; ++i) {
        const TBarIndicator* bar = data.GetIndicator(i);
        EXPECT_EQ(bar->BarRect(), expected[i]) << i;
        EXPECT_EQ(bar->ChannelNumber(), 4 + i);
        EXPECT_EQ(bar->Origin(), TPoint(expected[i].left, expected[i].bottom));
        EXPECT_EQ(bar->Divisions(), 10);
        EXPECT_EQ(bar->Where(), ReadingRight);
    }
}

TEST_F(BarGraphTest, ATallAreaTakesTwoColumns) {
    auto recording = EmgOnly();
    TBarGraphDataSet data(recording.get(), 0xFFFF, nullptr, TPoint(0, 0), TPoint(0, 0),
                          TPoint(300, 600), GlobalGraphColors(), 4);
    // Here the order runs across first: indexes 0 and 1 share a row, and the next pair follows 140
    // further on. The bars stand upright, 50 wide and 100 high.
    const TRect expected[] = {
        {75, 25, 125, 125}, {200, 25, 250, 125}, {75, 165, 125, 265}, {200, 165, 250, 265}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(data.GetIndicator(i)->BarRect(), expected[i]) << i;
    }
}

TEST_F(BarGraphTest, FullScaleComesFromTheMagnification) {
    // The scale does not follow one ratio: going from 1 to 2 divides it by four, from 5 to 10 by
    // two. A magnification outside the series, such as 3, gets the 200 of magnification 1.
    const struct {
        unsigned char magnification;
        float fullScale;
    } cases[] = {{1, 200.0f}, {2, 50.0f}, {5, 10.0f}, {10, 5.0f}, {20, 2.5f}, {3, 200.0f}};
    for (const auto& c : cases) {
        auto recording = EmgOnly(c.magnification);
        TBarGraphDataSet data(recording.get(), 0xFFFF, nullptr, TPoint(0, 0), TPoint(0, 0),
                              TPoint(600, 300), GlobalGraphColors(), 4);
        // Exact comparison works because each expected value, 2.5 included, has an exact float
        // form.
        EXPECT_EQ(data.FullScale(), c.fullScale) << int(c.magnification);
        EXPECT_EQ(data.GetIndicator(0)->FullScale(), c.fullScale);
    }
}

TEST_F(BarGraphTest, ShowsEmptyBarsAndTheCaption) {
    auto recording = EmgOnly();
    TBarGraph graph(0, 0, 0, 0, 600, 300, recording.get(), nullptr, GlobalGraphColors(), 0xFFFF, 4);
    auto surface = Surface(600, 300);
    Canvas& canvas = *surface;
    graph.Show(canvas.DC());
    canvas.SavePng("bar_graph.png");
    const TColor background = GetBackgroundColor();
    // x 16 is the first bar's left edge and 100 the middle of its 75 to 125. Colours are taken by
    // channel number, so the first bar uses entry 4 and the last entry 11.
    EXPECT_EQ(canvas.At(16, 100), GlobalGraphColors()[4]);   // outline of the first bar
    EXPECT_EQ(canvas.At(70, 100), background);               // empty inside
    EXPECT_EQ(canvas.At(460, 225), GlobalGraphColors()[11]); // the last bar
    EXPECT_GT(canvas.CountOther(background, QRect(200, 280, 200, 20)), 20); // "  200 µV full scale"

    auto none = EmgOnly();
    // The mask 0x000F lets through channels 0 to 3, none of which this recording has. No bar is
    // left, yet the full scale and the caption remain.
    TBarGraph empty(0, 0, 0, 0, 600, 300, none.get(), nullptr, GlobalGraphColors(), 0x000F, 4);
    EXPECT_EQ(empty.GetDataSet()->NumberOfIndicators(), 0);
    EXPECT_EQ(empty.GetDataSet()->FullScale(), 200.0f);
    auto blankSurface = Surface(600, 300);
    Canvas& blank = *blankSurface;
    empty.Show(blank.DC());
    // Stops at row 270 to leave out the caption, which is looked for separately below.
    EXPECT_EQ(blank.CountOther(background, QRect(0, 0, 600, 270)), 0);
    EXPECT_GT(blank.CountOther(background, QRect(200, 280, 200, 20)), 20);
}

TEST_F(BarGraphTest, DrawingFeedsEveryBarsMovingAverages) {
    auto recording = EmgOnly();
    TBarGraph graph(0, 0, 0, 0, 600, 300, recording.get(), nullptr, GlobalGraphColors(), 0xFFFF, 4);
    auto surface = Surface(600, 300);
    Canvas& canvas = *surface;
    graph.Show(canvas.DC());
    // A single drawing takes in all 300 frames recorded so far.
    graph.DrawData(canvas.DC(), 1, 0);
    const TBarGraphDataSet& data = *graph.GetDataSet();
    const unsigned channels = recording->NumberOfChannels();
    for (int i = 0; i < data.NumberOfIndicators(); ++i) {
        const int slot = data.IndicatorPosition(i);
        // The first average is full at 4 samples, the same number as the graph's last argument.
        EXPECT_EQ(data.Smoothing(i, 0).Count(), 4);
        EXPECT_EQ(data.Smoothing(i, 1).Count(), 300); // two seconds' room, 300 frames so far
        long last4 = 0;
        // Frames 296 to 299 are the last four. Their raw samples are added with no baseline taken
        // off, and the mean is cut to an int as Output gives it.
        for (unsigned frame = 296; frame < 300; ++frame) {
            last4 += (*recording)[frame * channels + slot];
        }
        EXPECT_EQ(data.Smoothing(i, 0).Output(), static_cast<int>(last4 / 4.0)) << i;
    }
    // A new start empties them.
    graph.Show(canvas.DC());
    EXPECT_EQ(data.Smoothing(0, 0).Count(), 0);
}

} // namespace
