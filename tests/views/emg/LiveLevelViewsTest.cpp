// The live EMG view fed with generated blocks of frames (one row of bars,
// levels of the frames since the last update, the filter's lead, empty
// blocks), and the hi-lo level view's mark buttons and code.

#include "views/emg/EMGHiLoLevelView.h"
#include "views/emg/LiveEMGView.h"

#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/views/emg/EmgTestRecordings.h"
#include "tests/views/emg/EmgViewPictures.h"

#include "data/ChannelRecord.h"
#include "data/RawDataFile.h"
#include "docview/DisplaySettings.h"
#include "docview/EMGIndicator.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace viewtest;

namespace {

using viewtest::OpenView;
using viewtest::TraceDocument;
using LiveTemplate = OWL::TDocTemplateT<TDataDocument, TLiveEMGView>;
using HiLoTemplate = OWL::TDocTemplateT<TDataDocument, TEMGHiLoLevelView>;

constexpr unsigned short kMiddle = 2048;

// An empty live 16-bit recording of the given EMG channels at 1000 Hz,
// room for `frames` frames.
std::unique_ptr<RawDataFile> LiveRecording(const std::vector<int>& numbers, unsigned frames) {
    std::vector<ChannelRecord> records;
    for (int number : numbers)
        records.emplace_back(number, 0, 1, ("M" + std::to_string(number)).c_str());
    auto recording = std::make_unique<RawDataFile16>(
        static_cast<unsigned>(std::max<std::size_t>(1, numbers.size())) * frames * 2);
    recording->InitializeSampling(static_cast<unsigned>(records.size()), records.data(), false);
    recording->SampleRate(1000);
    recording->EnableMusclesA();
    recording->EnableMusclesB();
    return recording;
}

// Appends `frames` frames: channel slot s alternates by ±amplitude[s]
// around the middle.
void Feed(RawDataFile& recording, unsigned frames, const std::vector<int>& amplitude) {
    const int channels = recording.NumberOfChannels();
    std::vector<unsigned short> frame(static_cast<std::size_t>(channels));
    for (unsigned f = 0; f < frames; ++f) {
        for (int s = 0; s < channels; ++s) {
            const int a = amplitude[static_cast<std::size_t>(s)];
            frame[static_cast<std::size_t>(s)] = static_cast<unsigned short>(kMiddle + (f % 2 ? a : -a));
        }
        recording.write_sample(frame.data(), channels);
    }
}

class LiveLevelViewsTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        app_->GetDocManager()->AttachTemplate(liveTemplate_);
        app_->GetDocManager()->AttachTemplate(hiloTemplate_);
    }

    template <typename View>
    View* Open(std::unique_ptr<RawDataFile> recording, OWL::TDocTemplate& tpl, int width, int height) {
        document_ = TraceDocument(std::move(recording), tpl);
        return OpenView<View>(*app_, *document_, tpl, width, height);
    }

    LiveTemplate liveTemplate_{"Live EMG", "LIVEEMG", nullptr, nullptr, OWL::dtHidden};
    HiLoTemplate hiloTemplate_{"EMG Levels", "EMGHILO", nullptr, nullptr, OWL::dtHidden};
};

TEST_F(LiveLevelViewsTest, FourBarsInOneRowOfA400By200View) {
    auto* view = Open<TLiveEMGView>(LiveRecording({4, 5, 6, 7}, 1000), liveTemplate_, 400, 200);
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->GetViewName(), "LIVE EMG");
    ASSERT_EQ(view->NumberOfIndicators(), 4);
    const OWL::TRect expected[] = {
        {20, 40, 80, 160}, {120, 40, 180, 160}, {220, 40, 280, 160}, {320, 40, 380, 160}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(view->GetIndicator(i)->BarRect(), expected[i]) << i;
        EXPECT_EQ(view->GetIndicator(i)->Where(), ReadingTop);
        // Mid-scale baselines until the first statistics.
        EXPECT_EQ(view->GetBaseline(i), 32767);
        EXPECT_EQ(view->GetChannelSlot(i), i);
    }
}

TEST_F(LiveLevelViewsTest, EachBlockShowsTheLevelOfItsOwnFrames) {
    auto* view = Open<TLiveEMGView>(LiveRecording({4, 5, 6, 7, 8, 9}, 4000), liveTemplate_, 600, 300);
    ASSERT_NE(view, nullptr);
    RawDataFile& recording = *Document().GetData();
    const double unit = recording.gain_as_float(0) * 1600.0; // µV per count

    // The first 50 ms block, then the statistics and a second block of other
    // amplitudes: each update shows only the frames it has not seen.
    Feed(recording, 50, {100, 200, 300, 400, 500, 600});
    recording.CalculateStatistics(recording.SampleCount(), true);
    view->UpdateAverages();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(view->GetBaseline(i), kMiddle) << i;
    view->UpdateDisplay(50, nullptr);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(view->GetLevel(i), 100.0 * (i + 1) * unit, 1e-3) << i;

    Feed(recording, 50, {600, 500, 400, 300, 200, 100});
    view->UpdateDisplay(100, nullptr);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(view->GetLevel(i), 100.0 * (6 - i) * unit, 1e-3) << i;

    // A block of no frames leaves the bars as they are.
    view->UpdateDisplay(100, nullptr);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(view->GetLevel(i), 100.0 * (6 - i) * unit, 1e-3) << i;

    // The bars on screen: filled from the bottom in proportion to level /
    // full scale (200 µV at the display scale 1).
    view->Invalidate(true);
    Repaint(*view);
    view->UpdateDisplay(100, nullptr);
    emgtest::SaveEmgWindowPng(*view, "emg_live_view.png");
    for (int i = 0; i < 6; ++i) {
        const OWL::TRect bar = view->GetIndicator(i)->BarRect();
        const double fraction = std::min(1.0, static_cast<double>(view->GetLevel(i) / view->GetFullScale()));
        const int filled = static_cast<int>(bar.Height() * fraction);
        const int x = (bar.left + bar.right) / 2;
        const OWL::TColor colour = GlobalGraphColors()[4 + i];
        if (filled > 4) {
            EXPECT_EQ(Pixel(*view, x, bar.bottom - 2), colour) << i;
            EXPECT_EQ(Pixel(*view, x, bar.bottom - filled + 2), colour) << i;
        }
        if (filled < bar.Height() - 4) {
            EXPECT_NE(Pixel(*view, x, bar.bottom - filled - 3), colour) << i;
        }
    }
}

TEST_F(LiveLevelViewsTest, WithTheFilterOnNothingIsShownUntilTheRecordingIsFarEnoughAhead) {
    auto* view = Open<TLiveEMGView>(LiveRecording({4, 5, 6, 7, 8, 9, 10, 11}, 4000), liveTemplate_, 600, 300);
    ASSERT_NE(view, nullptr);
    RawDataFile& recording = *Document().GetData();
    view->RealtimeFiltering(true, 250);
    EXPECT_TRUE(view->Filtering());
    // 8 channels: the write position counts samples, so 100 frames (800
    // samples) are far enough ahead of 100 + 250 only from frame 44 on.
    Feed(recording, 30, std::vector<int>(8, 300));
    view->UpdateDisplay(30, nullptr);
    EXPECT_EQ(view->GetLevel(0), 0.0f);
    Feed(recording, 70, std::vector<int>(8, 300));
    view->UpdateDisplay(100, nullptr);
    EXPECT_GT(view->GetLevel(0), 0.0f);
    EXPECT_TRUE(std::isfinite(view->GetLevel(0)));

    // Starting over: back to the start of the emptied recording, every bar
    // at 0.
    recording.rewrite();
    view->ResetIndicators();
    EXPECT_EQ(view->GetLevel(0), 0.0f);
    view->RealtimeFiltering(false, 250);
    EXPECT_FALSE(view->Filtering());
}

TEST_F(LiveLevelViewsTest, NoMusclesOrJointSoundChannelsGiveNoBars) {
    auto* none = Open<TLiveEMGView>(LiveRecording({1}, 100), liveTemplate_, 400, 200);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->NumberOfIndicators(), 0);
    Feed(*Document().GetData(), 10, {100});
    none->UpdateDisplay(10, nullptr);
    none->ResetIndicators();

    auto recording = LiveRecording({4, 5, 6, 7, 8, 9, 10, 11}, 100);
    recording->EnableVibrationData();
    auto* vibration = Open<TLiveEMGView>(std::move(recording), liveTemplate_, 400, 200);
    ASSERT_EQ(vibration->NumberOfIndicators(), 6);
    for (int i = 0; i < 6; ++i) {
        const int number = Document().GetData()->GetChannelNumber(vibration->GetChannelSlot(i));
        EXPECT_NE(number, 8);
        EXPECT_NE(number, 11);
    }
}

TEST_F(LiveLevelViewsTest, HiLoButtonsCycleThroughTheirMarksAndFormTheCode) {
    auto* view = Open<TEMGHiLoLevelView>(
        emgtest::MakeEmgRecording(emgtest::StandardMuscles(), 2000, 1000,
                                  [](int m, unsigned f) { return static_cast<unsigned short>(kMiddle + (f % 2 ? 50 : -50) * (m + 1)); }),
        hiloTemplate_, 800, 600);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->ButtonCount(), 4);
    EXPECT_EQ(view->MarkCode(), "    ");
    // Each button sits left of its bar, centred on it.
    const OWL::TRect client = view->GetWindowRect();
    for (int k = 0; k < 4; ++k) {
        const OWL::TRect bar = view->GetIndicator(k)->BarRect();
        const OWL::TRect button = view->GetButton(k)->GetWindowRect();
        const int right = button.right - client.left;
        const int middle = (button.top + button.bottom) / 2 - client.top;
        EXPECT_LT(right, bar.left) << k;
        EXPECT_NEAR(middle, (bar.top + bar.bottom) / 2, 2) << k;
    }
    // The button of channel 5 clicked twice shows "H" and puts it second.
    view->HandleMessage(WM_COMMAND, TEMGHiLoLevelView::FirstButtonId + 1, 0);
    view->HandleMessage(WM_COMMAND, TEMGHiLoLevelView::FirstButtonId + 1, 0);
    EXPECT_EQ(view->GetButton(1)->GetState(), 2);
    EXPECT_EQ(view->MarkCode(), " H  ");
    // The marks survive the rebuild of a new size.
    SizeClient(*view, 700, 500);
    ASSERT_EQ(view->ButtonCount(), 4);
    EXPECT_EQ(view->GetButton(1)->GetState(), 2);
    Repaint(*view);
    emgtest::SaveEmgWindowPng(*view, "emg_hilo_view.png");
    // The code is drawn at the top-left corner.
    EXPECT_GT(Count(*view, GetGridColor(), QRect(0, 0, 40, 16)), 0);
}

TEST_F(LiveLevelViewsTest, WithoutChannelFourTheHiLoViewShowsNoCode) {
    auto* view = Open<TEMGHiLoLevelView>(
        emgtest::MakeEmgRecording({{5, "TA-L"}, {6, "MM-R"}, {7, "MM-L"}}, 500, 1000,
                                  [](int, unsigned f) { return static_cast<unsigned short>(kMiddle + (f % 2 ? 50 : -50)); }),
        hiloTemplate_, 800, 600);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->ButtonCount(), 3);
    view->HandleMessage(WM_COMMAND, TEMGHiLoLevelView::FirstButtonId, 0);
    EXPECT_EQ(view->MarkCode(), "");
    view->Invalidate(true);
    Repaint(*view);
    EXPECT_EQ(Count(*view, GetGridColor(), QRect(0, 0, 30, 14)), 0);
}

} // namespace
