// The TENS sweep graph on a generated pulse train: the jaw bands and their
// order, the EMG bars' full scale and 200 ms levels, the live start that
// waits for enough frames, the golden-vertical grid, and a recording
// without EMG channels.

#include "views/emg/TENSSweepGraph.h"

#include "tests/docview/core/Canvas.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/views/emg/EmgViewPictures.h"

#include "data/ChannelRecord.h"
#include "data/RawDataFile.h"
#include "docview/DataChannel.h"
#include "docview/DisplaySettings.h"
#include "docview/EMGIndicator.h"

#include <gtest/gtest.h>

using OWL::TColor;

namespace {

constexpr unsigned short kMiddle = 32768;

// Jaw channels 0, 1, 3 then the EMG channels given, 1000 Hz. Channel 1
// jumps by 8000 for 60 frames every 1000 frames (the TENS pulses); EMG
// channel j alternates by ±100 x (j + 1).
std::unique_ptr<RawDataFile> PulseTrain(unsigned frames, const std::vector<int>& emg,
                                        unsigned char magnification = 1) {
    std::vector<int> numbers{0, 1, 3};
    numbers.insert(numbers.end(), emg.begin(), emg.end());
    std::vector<ChannelRecord> records;
    for (int number : numbers)
        records.emplace_back(number, 0, magnification, ("C" + std::to_string(number)).c_str());
    auto recording = std::make_unique<RawDataFile16>(std::max(1u, frames) * numbers.size() * 2);
    recording->InitializeSampling(static_cast<unsigned>(records.size()), records.data(), false);
    recording->SampleRate(1000);
    recording->EnableMusclesA();
    std::vector<unsigned short> frame(numbers.size());
    for (unsigned f = 0; f < frames; ++f) {
        frame[0] = kMiddle;
        frame[1] = static_cast<unsigned short>(20000 + (f % 1000 < 60 ? 8000 : 0));
        frame[2] = kMiddle;
        for (std::size_t j = 0; j < emg.size(); ++j) {
            const int a = 100 * static_cast<int>(j + 1);
            frame[3 + j] = static_cast<unsigned short>(kMiddle + (f % 2 ? a : -a));
        }
        recording->write_sample(frame.data(), static_cast<int>(frame.size()));
    }
    return recording;
}

struct Graph {
    Graph(RawDataFile* recording, double multiplier = 4.0)
        : canvas(900, 600, GetBackgroundColor()),
          graph(0, 0, 70, 10, 900, 590, recording, scales, GlobalGraphColors(), 0xFFFF, multiplier) {}
    double scales[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    docviewtest::Canvas canvas;
    TTENSSweepGraph graph;
};

class TENSSweepGraphTest : public testing::Test {
protected:
    void SetUp() override { docviewtest::EnsureQtApp(); }
    docviewtest::AppStringsScope strings_;
};

TEST_F(TENSSweepGraphTest, ThreeJawBandsOverTheLowerThreeQuartersFirstAtTheBottom) {
    auto recording = PulseTrain(3000, {4, 5, 6, 7});
    Graph g(recording.get());
    TTENSSweepDataSet* set = g.graph.GetTENSDataSet();
    // e = 0.75 x (590 - 10) / 3 = 145.
    EXPECT_EQ(set->BandHeight(), 145);
    ASSERT_EQ(set->NumberOfGraphChannels(), 3);
    EXPECT_EQ(set->GetDataChannel(0)->ChannelNumber(), 0);
    EXPECT_EQ(set->GetDataChannel(1)->ChannelNumber(), 1);
    EXPECT_EQ(set->GetDataChannel(2)->ChannelNumber(), 3);
    // P0 = (70, 590 - 72); channel 0 moved down by e/4, channel 1 (not the
    // first band) by e/2, channel 3 not at all.
    EXPECT_EQ(set->GetDataChannel(0)->Origin(), OWL::TPoint(70, 518 + 36));
    EXPECT_EQ(set->GetDataChannel(1)->Origin(), OWL::TPoint(70, 518 - 145 + 72));
    EXPECT_EQ(set->GetDataChannel(2)->Origin(), OWL::TPoint(70, 518 - 290));
    // Channel 1 scales with half the base factor: -0.5 x 145 x 4 / 65536.
    EXPECT_NEAR(set->GetDataChannel(1)->VerticalScale(), -0.5 * 145 * 4.0 / 65536, 1e-6);
}

TEST_F(TENSSweepGraphTest, BarsFullScaleFollowsTheMagnification) {
    struct Case {
        unsigned char magnification;
        float full;
    } cases[] = {{1, 200.0f}, {2, 50.0f}, {5, 10.0f}, {10, 5.0f}, {20, 2.5f}, {7, 200.0f}};
    for (const Case& c : cases) {
        auto recording = PulseTrain(100, {4, 5}, c.magnification);
        Graph g(recording.get());
        EXPECT_EQ(g.graph.GetTENSDataSet()->FullScale(), c.full) << int(c.magnification);
        EXPECT_EQ(g.graph.GetTENSDataSet()->EMGCount(), 2);
    }
}

TEST_F(TENSSweepGraphTest, LiveDrawingWaitsForFiftyFramesThenFollowsThePulses) {
    auto recording = PulseTrain(40, {4, 5, 6, 7});
    Graph g(recording.get());
    g.graph.Grid(true);
    g.graph.Show(g.canvas.DC());
    g.graph.InitializeData(g.canvas.DC(), true);
    TTENSSweepDataSet* set = g.graph.GetTENSDataSet();
    // 40 frames at 1000 Hz: too few for the baselines, nothing drawn.
    g.graph.DrawData(g.canvas.DC(), 50, 0);
    EXPECT_FALSE(set->IsInitialized());

    auto longer = PulseTrain(3000, {4, 5, 6, 7});
    Graph live(longer.get());
    live.graph.Show(live.canvas.DC());
    live.graph.InitializeData(live.canvas.DC(), true);
    live.graph.DrawData(live.canvas.DC(), 150, 0);
    TTENSSweepDataSet* liveSet = live.graph.GetTENSDataSet();
    EXPECT_TRUE(liveSet->IsInitialized());
    // The 200 ms mean of each rectified EMG channel, in microvolts.
    const double unit = longer->gain_as_float(3) * 1600.0;
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(liveSet->LevelOf(j), 100.0 * (j + 1) * unit, 1.0 * unit) << j;
    emgtest::SaveEmgPng(live.canvas.Image(), "emg_tens_sweep.png");

    // Channel 1's band shows the pulses: its colour rises well above the
    // resting trace at the pulse columns.
    const TColor colour = GlobalGraphColors()[1];
    const OWL::TPoint origin = liveSet->GetDataChannel(1)->Origin();
    const int band = liveSet->BandHeight();
    int highest = 600;
    for (int y = origin.y - band; y <= origin.y + band / 2; ++y)
        for (int x = 70; x < 900; ++x)
            if (live.canvas.At(x, y) == colour)
                highest = std::min(highest, y);
    EXPECT_LT(highest, origin.y - 20);
    // The EMG bars stand across the top, under the caption.
    const TEMGIndicator* bar = liveSet->Indicator(0);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->BarRect().top, 50);
    // "200 µV EMG scale", centred.
    EXPECT_GT(live.canvas.Count(GetGridColor(), QRect(380, 12, 140, 30)), 0);
    EXPECT_EQ(live.canvas.Count(GetGridColor(), QRect(0, 12, 60, 30)), 0);
}

TEST_F(TENSSweepGraphTest, TheGoldenVerticalLineNeedsBothMeasurements) {
    const TColor gold(255, 205, 0);
    for (float shimbashi : {0.0f, 18.0f}) {
        auto recording = PulseTrain(2000, {4});
        recording->SetShimbashiNumber(shimbashi);
        recording->SetZQVGoldenVertical(20.0f);
        Graph g(recording.get());
        g.graph.DrawGrid(g.canvas.DC());
        const int gold_pixels = g.canvas.Count(gold, QRect(0, 0, 900, 600));
        if (shimbashi < 1.0f) {
            EXPECT_EQ(gold_pixels, 0);
        } else {
            EXPECT_GT(gold_pixels, 100);
            emgtest::SaveEmgPng(g.canvas.Image(), "emg_tens_golden_vertical.png");
        }
    }
}

TEST_F(TENSSweepGraphTest, WithoutEMGChannelsNoBarsAndNoCaption) {
    auto recording = PulseTrain(2000, {});
    Graph g(recording.get());
    TTENSSweepDataSet* set = g.graph.GetTENSDataSet();
    EXPECT_EQ(set->EMGCount(), 0);
    g.graph.InitializeData(g.canvas.DC(), true);
    g.graph.DrawData(g.canvas.DC(), 0, 0);
    EXPECT_EQ(g.canvas.Count(GetGridColor(), QRect(300, 0, 300, 45)), 0);
}

TEST_F(TENSSweepGraphTest, APacedStoredTraceDrawsColumnsAsTheyComeDue) {
    auto recording = PulseTrain(830, {4}); // one frame per column of 830
    Graph whole(recording.get());
    whole.graph.Show(whole.canvas.DC());
    whole.graph.InitializeData(whole.canvas.DC(), true);
    whole.graph.DrawData(whole.canvas.DC(), 0, 0);
    EXPECT_FALSE(whole.graph.DataPending());

    Graph paced(recording.get());
    paced.graph.Show(paced.canvas.DC());
    paced.graph.InitializeData(paced.canvas.DC(), true);
    const TColor colour = GlobalGraphColors()[1];
    const QRect rightHalf(500, 0, 400, 600);
    paced.graph.DrawData(paced.canvas.DC(), 0, 1);
    ASSERT_TRUE(paced.graph.DataPending());
    // Normal speed: 1 ms per frame; after 300 ms not yet the right half.
    EXPECT_TRUE(paced.graph.ContinueData(paced.canvas.DC(), 300.0));
    EXPECT_GT(paced.canvas.Count(colour, QRect(70, 0, 250, 600)), 100);
    EXPECT_EQ(paced.canvas.Count(colour, rightHalf), 0);
    EXPECT_FALSE(paced.graph.ContinueData(paced.canvas.DC(), 2000.0));
    EXPECT_FALSE(paced.graph.DataPending());
    EXPECT_EQ(paced.canvas.Count(colour, rightHalf), whole.canvas.Count(colour, rightHalf));
}

} // namespace
