// EMG activity mode on the simulated board: entering measures the resting
// levels and starts the live display, the direct readings (set ones, and
// the simulated patient's own) reach the activity picture's indicators, Stop/Start/Move change the
// menu and the timer, a window closed by hand ends the display, and leaving puts the frame back.

#include "tests/app/acquisition/LiveModesTestSupport.h"

#include "app/settings/Preset.h"
#include "views/emg/ActivityArtwork.h"
#include "views/emg/ActivityWindow.h"

#include <gtest/gtest.h>

#include <unistd.h>

using acqtest::LiveModeApp;
using acqtest::ReadingBoard;

namespace {

constexpr UINT kStop = 23563;
constexpr UINT kStart = 23566;

class EMGActivityModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        SimulatedBoard::Setup setup;
        setup.ManualClock = manualClock_;
        live_ = std::make_unique<LiveModeApp>("acq-emg-activity", setup);
        CALYRAApp& app = live_->App();
        app.BaselineMilliseconds = 300;
        picture_ = acqtest::OutputFolder() / ("face-" + std::to_string(getpid()) + ".bmp");
        ASSERT_TRUE(clyemgvw::WriteActivityPicture(picture_.string(), true));
        app.FacePicture = picture_.string();
        ASSERT_EQ(app.Mode, CALYRAApp::mdRecord);
        ASSERT_NE(app.EMGActivityPreset, nullptr);
    }
    void TearDown() override {
        live_.reset();
        std::filesystem::remove(picture_);
    }
    // The slot of EMG channel number `number` in the mode's channel list.
    int SlotOf(int number) {
        CALYRAApp& app = live_->App();
        for (int i = 0; i < app.BiteRegEMGCount; ++i) {
            if (app.EMGChannels[static_cast<std::size_t>(i)].ChannelNumber() == number) {
                return i;
            }
        }
        return -1;
    }
    // The colour at the centre of the indicator of channel slot `slot`.
    QRgb IndicatorCentre(int slot) {
        TActivityWindow& window = *live_->App().EMGActivityWindow;
        const auto& indices = window.IndicatorIndices();
        for (std::size_t k = 0; k < indices.size(); ++k) {
            if (indices[k] == slot) {
                const OWL::TRect& square = window.IndicatorSquares()[k];
                return window.GetBackBuffer()->pixel((square.left + square.right) / 2,
                                                     (square.top + square.bottom) / 2);
            }
        }
        ADD_FAILURE() << "no indicator for slot " << slot;
        return 0;
    }

    std::unique_ptr<LiveModeApp> live_;
    std::filesystem::path picture_;
    bool manualClock_ = false;
};

TEST_F(EMGActivityModeTest, LiveLevelsReachTheIndicatorsAndLeavingRestoresTheFrame) {
    CALYRAApp& app = live_->App();
    const std::string caption = live_->Caption();

    app.EnterEMGActivity();
    ASSERT_NE(app.EMGActivityWindow, nullptr);
    EXPECT_EQ(app.Mode, CALYRAApp::mdRealTime);
    EXPECT_EQ(app.PresetBar, nullptr);
    EXPECT_EQ(live_->Caption(), caption + " - EMG Activity");
    EXPECT_TRUE(live_->MenuHas(kStop));
    EXPECT_FALSE(live_->MenuHas(kStart));
    EXPECT_NE(app.RealTimeTimerId, 0u);
    EXPECT_EQ(app.EMGActivityPreset->GetSampleRate(), 2000);
    EXPECT_EQ(app.EMGActivityWindow->GetMode(), EMGModeDisplay);
    EXPECT_EQ(app.RecordingFile, nullptr) << "the resting-level recording is dropped";
    // 16 bits: 1600 / 65536 microvolts per unit.
    EXPECT_DOUBLE_EQ(app.EMGScale, 1600.0 / 65536);
    ASSERT_GE(app.BiteRegEMGCount, 2);

    // The simulated EMG rests about mid-range; on the 10 V range the
    // resting level is raised by a quarter.
    const int active = SlotOf(4);
    const int resting = SlotOf(7);
    ASSERT_GE(active, 0);
    ASSERT_GE(resting, 0);
    EXPECT_NEAR(app.EMGBaseline[static_cast<std::size_t>(active)], 32768 * 1.25, 32768 * 0.1);

    // Channel 4 reads 2000 units above its resting level, channel 7 at it.
    ReadingBoard& board = *live_->Board();
    const int base4 = static_cast<int>(app.EMGBaseline[static_cast<std::size_t>(active)]);
    const int base7 = static_cast<int>(app.EMGBaseline[static_cast<std::size_t>(resting)]);
    board.Readings[4] = base4 + 2000;
    board.Readings[7] = base7;
    for (int tick = 0; tick < 40; ++tick) {
        app.UpdateEMGActivity();
    }
    EXPECT_NEAR(app.EMGLevels[static_cast<std::size_t>(active)], 2000 * 1600.0 / 65536, 0.05);
    EXPECT_FLOAT_EQ(app.EMGLevels[static_cast<std::size_t>(resting)], 0.0f);
    EXPECT_FLOAT_EQ(app.EMGActivityWindow->GetLastLevels()[static_cast<std::size_t>(active)],
                    app.EMGLevels[static_cast<std::size_t>(active)]);

    live_->Process();
    acqtest::SavePng(*app.EMGActivityWindow->GetBackBuffer(), "emg-activity-live.png");
    EXPECT_NE(IndicatorCentre(active), IndicatorCentre(resting))
        << "an active muscle shows otherwise than a resting one";

    app.ExitCurrentMode();
    EXPECT_EQ(app.EMGActivityWindow, nullptr);
    EXPECT_EQ(app.RealTimeTimerId, 0u);
    EXPECT_EQ(app.Mode, CALYRAApp::mdRecord);
    EXPECT_TRUE(live_->Caption().find("Record Mode") != std::string::npos);
    EXPECT_NE(app.PresetBar, nullptr);
}

TEST_F(EMGActivityModeTest, StopStartAndMovingTheIndicators) {
    CALYRAApp& app = live_->App();
    app.EnterEMGActivity();
    ASSERT_NE(app.EMGActivityWindow, nullptr);

    app.StopEMGActivity();
    EXPECT_EQ(app.RealTimeTimerId, 0u);
    EXPECT_TRUE(live_->MenuHas(kStart));
    EXPECT_FALSE(live_->MenuHas(kStop));

    app.MoveEMGIndicators();
    EXPECT_EQ(app.EMGActivityWindow->GetMode(), EMGModePositioning);
    EXPECT_EQ(app.RealTimeTimerId, 0u);

    app.StartEMGActivity();
    EXPECT_EQ(app.EMGActivityWindow->GetMode(), EMGModeDisplay);
    EXPECT_NE(app.RealTimeTimerId, 0u);
    EXPECT_TRUE(live_->MenuHas(kStop));

    // F6 does nothing.
    app.CmEMGActivityF6();
    EXPECT_NE(app.RealTimeTimerId, 0u);
}

TEST_F(EMGActivityModeTest, AWindowClosedByHandEndsTheDisplayAtTheNextTick) {
    CALYRAApp& app = live_->App();
    app.EnterEMGActivity();
    ASSERT_NE(app.EMGActivityWindow, nullptr);
    app.EMGActivityWindow->Destroy();
    app.UpdateEMGActivity();
    EXPECT_EQ(app.EMGActivityWindow, nullptr);
    EXPECT_EQ(app.RealTimeTimerId, 0u);
    EXPECT_EQ(live_->Boxes().Count(), 0u);
    // Leaving afterwards still works.
    app.ExitCurrentMode();
    EXPECT_EQ(app.Mode, CALYRAApp::mdRecord);
}

TEST_F(EMGActivityModeTest, WithoutAnInterfaceTheModeIsNotEntered) {
    CALYRAApp& app = live_->App();
    app.AcquisitionInterface.reset();
    app.EnterEMGActivity();
    EXPECT_EQ(app.EMGActivityWindow, nullptr);
    EXPECT_EQ(app.Mode, CALYRAApp::mdRecord);
}

// ---- The simulated patient's own signals ----------------------------------------

class EMGActivitySimulatorTest : public EMGActivityModeTest {
protected:
    void SetUp() override {
        manualClock_ = true;
        EMGActivityModeTest::SetUp();
    }
    // The level of `slot` after `ticks` ticks of 10 ms each.
    float TickAndLevel(int slot, int ticks) {
        CALYRAApp& app = live_->App();
        for (int tick = 0; tick < ticks; ++tick) {
            live_->Board()->AdvanceMilliseconds(10);
            app.UpdateEMGActivity();
        }
        return app.EMGLevels[static_cast<std::size_t>(slot)];
    }
};

TEST_F(EMGActivitySimulatorTest, TheSimulatedPatientsClenchLightsTheIndicators) {
    CALYRAApp& app = live_->App();
    ReadingBoard& board = *live_->Board();
    {
        // The resting levels are measured while the board's time runs.
        acqtest::BoardClockDriver clock(board, 5);
        app.EnterEMGActivity();
    }
    ASSERT_NE(app.EMGActivityWindow, nullptr);
    app.StopRealTimeTimer(); // the test ticks by the board's clock
    const int slot = SlotOf(4);
    ASSERT_GE(slot, 0);

    // The patient rests from 0 s to 2.5 s of every 4 s: the last 0.3 s of
    // readings up to 2 s.
    acqtest::AdvanceToPhase(board, 4000, 1600);
    const float rest = TickAndLevel(slot, 40);
    live_->Process();
    const QRgb resting = IndicatorCentre(slot);
    acqtest::SavePng(*app.EMGActivityWindow->GetBackBuffer(), "emg-activity-simulated-rest.png");

    // And clenches from 2.5 s to 4 s: readings up to 3.4 s.
    acqtest::AdvanceToPhase(board, 4000, 3000);
    const float clench = TickAndLevel(slot, 40);
    live_->Process();
    const QRgb clenching = IndicatorCentre(slot);
    acqtest::SavePng(*app.EMGActivityWindow->GetBackBuffer(), "emg-activity-simulated-clench.png");

    EXPECT_GT(clench, 5 * rest) << "rest " << rest << ", clench " << clench;
    EXPECT_GT(clench, 50.0f) << "microvolts of a firm clench";
    EXPECT_NE(resting, clenching) << "the clenching muscle's indicator lights up";
    app.ExitCurrentMode();
}

} // namespace
