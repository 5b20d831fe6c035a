// The live EMG monitor of ZQV mode on the simulated board (manual clock):
// its own 250 Hz continuous file across the bottom quarter of the MDI
// client, the averages renewed after a quarter second of frames, a stop
// that keeps or closes its window, and a restart at the file's own rate.
// Then the recording's own live levels, which only borrow the recording,
// and the restart of a paused recording with a new jaw-tracker zero.

#include "tests/app/acquisition/LiveModesTestSupport.h"

#include "app/settings/Preset.h"
#include "app/shell/MDIFrame.h"
#include "app/shell/MessageDialogs.h"
#include "data/RawDataFile.h"
#include "platform/owl/Frame.h"
#include "views/emg/LiveEMGView.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using acqtest::LiveModeApp;

namespace {

SimulatedBoard::Setup ManualBoard() {
    SimulatedBoard::Setup setup;
    setup.ManualClock = true;
    return setup;
}

// A 1000 Hz preset of four EMG channels, or of display type `display`.
TPreset MusclePreset(char display = 'E', bool muscles = true) {
    TPreset preset(5, "Clench");
    preset.SetSampleRate(1000);
    preset.SetSampleLength(5000);
    preset.SetDisplayType(display);
    int slot = 0;
    for (int number : {4, 5, 6, 7}) {
        preset.SetChannel(slot++,
                          ChannelRecord(number, 0, 1, ("M" + std::to_string(number)).c_str()));
    }
    if (!muscles) {
        preset = TPreset(6, "Jaw");
        preset.SetSampleRate(1000);
        preset.SetSampleLength(5000);
        preset.SetDisplayType(display);
        preset.SetChannel(0, ChannelRecord(1, 0, 1, "Vert"));
        preset.SetTranslationData(true);
    }
    preset.SetMusclesA(muscles);
    preset.SetMusclesB(muscles);
    return preset;
}

class LiveEMGMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        live_ = std::make_unique<LiveModeApp>("acq-live-emg", ManualBoard());
        live_->App().ZQVMode = true;
    }
    void Arm(TPreset preset) {
        ASSERT_TRUE(live_->App().StartAcquisition(&preset, true));
        ASSERT_NE(live_->App().RecordingFile, nullptr);
    }
    std::unique_ptr<LiveModeApp> live_;
};

TEST_F(LiveEMGMonitorTest, RunsAt250HzAtTheBottomAndRestartsAtItsOwnRate) {
    CALYRAApp& app = live_->App();
    Arm(MusclePreset());
    ASSERT_EQ(app.SampleRate, 1000);

    app.StartLiveEMG();
    ASSERT_NE(app.LiveEMGView, nullptr);
    ASSERT_NE(app.LiveEMGFile, nullptr);
    EXPECT_TRUE(app.LiveEMGRunning);
    EXPECT_NE(app.RealTimeTimerId, 0u);
    EXPECT_EQ(app.LiveEMGFile->SampleRate(), 250);
    EXPECT_TRUE(app.LiveEMGFile->Continuous());
    EXPECT_EQ(app.SampleRate, 250);
    SimulatedBoard& board = *live_->Board();
    EXPECT_EQ(board.ConfiguredRate(), 250);
    EXPECT_TRUE(board.IsAcquiring());

    // Across the bottom quarter of the MDI client.
    auto* frame = dynamic_cast<OWL::TMDIFrame*>(app.GetMainWindow());
    const OWL::TRect client = frame->GetClientWindow()->GetClientRect();
    const OWL::TRect placed = app.LiveEMGWindow->GetWindowRect();
    EXPECT_EQ(placed.Height(), client.Height() / 4);
    EXPECT_EQ(placed.Width(), client.Width());

    // 62 frames are not yet more than a quarter second at 250 Hz; 63 are.
    board.AdvanceFrames(62);
    app.UpdateLiveEMG();
    EXPECT_EQ(app.LiveEMGFramesAveraged, 0u);
    board.AdvanceFrames(1);
    app.UpdateLiveEMG();
    EXPECT_EQ(app.LiveEMGFramesAveraged, 63u);
    board.AdvanceFrames(200);
    app.UpdateLiveEMG();
    live_->Process();
    acqtest::SavePng(*app.LiveEMGView->GetBackBuffer(), "live-emg-monitor.png");

    // Stopped with its window kept: the preset's rate is back, the file empty.
    app.StopLiveEMG(false);
    EXPECT_FALSE(app.LiveEMGRunning);
    EXPECT_EQ(app.SampleRate, 1000);
    EXPECT_EQ(app.LiveEMGFile->SampleCount(), 0u);
    EXPECT_FALSE(board.IsAcquiring());
    ASSERT_NE(app.LiveEMGView, nullptr);

    // Started again: the monitor's file is a 250 Hz file, and so is the board.
    app.StartLiveEMG();
    EXPECT_TRUE(app.LiveEMGRunning);
    EXPECT_EQ(board.ConfiguredRate(), 250);
    EXPECT_EQ(app.SampleRate, 250);
    board.AdvanceFrames(63);
    app.UpdateLiveEMG();
    EXPECT_EQ(app.LiveEMGFramesAveraged, 63u) << "a quarter second of the monitor's own rate";

    app.StopLiveEMG(true);
    EXPECT_EQ(app.LiveEMGView, nullptr);
    EXPECT_EQ(app.LiveEMGFile, nullptr);
    EXPECT_EQ(app.LiveEMGWindow, nullptr);
    EXPECT_EQ(app.SampleRate, 1000);
    EXPECT_EQ(app.RealTimeTimerId, 0u);
}

TEST_F(LiveEMGMonitorTest, TheMonitorKeepsTheBottomQuarterWhenTheMainWindowIsResized) {
    CALYRAApp& app = live_->App();
    Arm(MusclePreset());
    app.StartLiveEMG();
    ASSERT_NE(app.LiveEMGWindow, nullptr);
    auto* frame = dynamic_cast<OWL::TMDIFrame*>(app.GetMainWindow());
    for (const auto& [width, height] : {std::pair{700, 500}, std::pair{780, 560}, std::pair{600, 420}}) {
        frame->ShowWindow(SW_RESTORE);
        frame->MoveWindow(20, 30, width, height, true);
        live_->Process();
        const OWL::TRect client = frame->GetClientWindow()->GetClientRect();
        const OWL::TRect placed = app.LiveEMGWindow->GetWindowRect();
        const OWL::TRect clientOnScreen = frame->GetClientWindow()->GetWindowRect();
        EXPECT_EQ(placed.Width(), client.Width()) << width << "x" << height;
        EXPECT_EQ(placed.Height(), client.Height() / 4) << width << "x" << height;
        EXPECT_EQ(placed.bottom, clientOnScreen.top + client.Height()) << width << "x" << height;
    }
    app.StopLiveEMG(true);
}

TEST_F(LiveEMGMonitorTest, NoMonitorForMasticationOrPresetsWithoutMuscles) {
    CALYRAApp& app = live_->App();
    Arm(MusclePreset('M'));
    app.StartLiveEMG();
    EXPECT_EQ(app.LiveEMGView, nullptr);
    Arm(MusclePreset('A', false));
    app.StartLiveEMG();
    EXPECT_EQ(app.LiveEMGView, nullptr);
    app.StartRecordingLiveEMG();
    EXPECT_EQ(app.RecordingLiveEMGView, nullptr);
}

TEST_F(LiveEMGMonitorTest, TheRecordingsLevelsBorrowTheRecording) {
    CALYRAApp& app = live_->App();
    Arm(MusclePreset());
    SimulatedBoard& board = *live_->Board();
    board.Start();
    app.StartRecordingLiveEMG();
    ASSERT_NE(app.RecordingLiveEMGView, nullptr);
    EXPECT_NE(app.RealTimeTimerId, 0u);

    // 1000 Hz: renewed once more than 250 new frames are there.
    board.AdvanceFrames(250);
    app.UpdateRecordingLiveEMG();
    EXPECT_EQ(app.LiveEMGFramesAveraged, 0u);
    board.AdvanceFrames(1);
    app.UpdateRecordingLiveEMG();
    EXPECT_EQ(app.LiveEMGFramesAveraged, 251u);
    live_->Process();
    acqtest::SavePng(*app.RecordingLiveEMGView->GetBackBuffer(), "live-emg-recording.png");

    app.CloseRecordingLiveEMG();
    EXPECT_EQ(app.RecordingLiveEMGView, nullptr);
    ASSERT_NE(app.RecordingFile, nullptr) << "the recording stays the application's";
    EXPECT_EQ(app.RecordingFile->SampleCount(), 251u);
    board.Stop();
}

// While a recording shows its own levels at the bottom, the waiting
// monitor's window (all levels 0) never comes up over it, also when the
// windows are placed again; it is back when the monitor runs again.
TEST_F(LiveEMGMonitorTest, TheWaitingMonitorStaysUnderTheRecordingsLevels) {
    CALYRAApp& app = live_->App();
    Arm(MusclePreset());
    app.StartLiveEMG();
    ASSERT_NE(app.LiveEMGWindow, nullptr);
    app.StopLiveEMG(false);
    SimulatedBoard& board = *live_->Board();
    board.Start();
    app.StartRecordingLiveEMG();
    ASSERT_NE(app.RecordingLiveEMGView, nullptr);
    OWL::TWindow* recordingFrame = app.RecordingLiveEMGView->GetParentO();
    for (int placing = 0; placing < 2; ++placing) {
        EXPECT_FALSE(app.LiveEMGWindow->IsWindowVisible()) << placing;
        EXPECT_TRUE(recordingFrame->IsWindowVisible()) << placing;
        app.PlaceLiveEMGWindow();
        live_->Process();
    }
    board.Stop();
    app.CloseRecordingLiveEMG();
    app.StartLiveEMG();
    EXPECT_TRUE(app.LiveEMGWindow->IsWindowVisible());
    app.StopLiveEMG(true);
}

// A paused ZQV recording of the jaw and two muscles, restarted with the
// calibration prompt answered by `answer`.
struct RecalibrationCase {
    const char* name;
    int answer;
    bool zeroed;
};

TEST_F(LiveEMGMonitorTest, RecalibratingARestartZeroesTheJawTrackerBeforeTheDisplaysRestart) {
    for (const RecalibrationCase& c :
         {RecalibrationCase{"OK", IDOK, true}, RecalibrationCase{"Cancel", IDCANCEL, false}}) {
        SCOPED_TRACE(c.name);
        live_.reset();
        SetUp();
        CALYRAApp& app = live_->App();
        TPreset preset(7, "Jaw and muscles");
        preset.SetSampleRate(1000);
        preset.SetSampleLength(5000);
        preset.SetDisplayType('E');
        int slot = 0;
        for (const auto& [number, label] : std::vector<std::pair<int, const char*>>{
                 {1, "Vert"}, {0, "A/P"}, {3, "Lat"}, {4, "M4"}, {5, "M5"}}) {
            preset.SetChannel(slot++, ChannelRecord(number, 0, 1, label));
        }
        preset.SetTranslationData(true);
        preset.SetMusclesA(true);
        Arm(preset);
        app.Mode = CALYRAApp::mdRealTime;
        ASSERT_TRUE(app.RecordJawTracking);
        SimulatedBoard& board = *live_->Board();
        board.Start();
        board.AdvanceFrames(300);
        board.Pause();
        app.RecordingFile->AddPause(200);
        ASSERT_GT(app.RecordingFile->SampleCount(), 0u);

        int prompts = 0;
        const auto previous = OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
            auto& prompt = dynamic_cast<TEGNCalibrationDlg&>(dialog);
            ++prompts;
            // The recording starts again from its beginning before the zero.
            EXPECT_EQ(app.RecordingFile->SampleCount(), 0u);
            if (c.answer == IDOK && prompts == 1) {
                prompt.CmOk();
            } else {
                prompt.CloseWindow(IDCANCEL);
            }
        });
        app.RecalibrateAndRestart();
        OWL::SetDialogDriver(previous);

        EXPECT_EQ(prompts, 1);
        EXPECT_EQ(app.JawTrackerZeroed, c.zeroed);
        EXPECT_EQ(board.AxisZero(0), c.zeroed ? 16384 : 32768);
        EXPECT_EQ(app.RecordingFile->NumberOfPauses(), 0);
        EXPECT_TRUE(board.IsAcquiring());
        EXPECT_TRUE(live_->Boxes().Boxes().empty());

        // Restarting with the zero kept asks nothing.
        board.Pause();
        app.RestartKeepingZero();
        EXPECT_EQ(prompts, 1);
        board.Stop();
    }
}

// A manual-clock board that notes, when it stops, whether the program's
// documents still existed, and at its end moves its time on once more:
// a board still acquiring then writes into the file it was given.
class ExitWatchingBoard : public SimulatedBoard {
public:
    struct Notes {
        bool stoppedWithDocuments = false;
        bool acquiringAtEnd = false;
        bool fileAtEnd = false;
    };
    ExitWatchingBoard(CALYRAApp& app, Notes& notes)
        : SimulatedBoard(nullptr, ManualBoard()), app_(app), notes_(notes) {}
    ~ExitWatchingBoard() override {
        notes_.acquiringAtEnd = IsAcquiring();
        AdvanceFrames(50);
        notes_.fileAtEnd = SetDataFile(nullptr) != nullptr;
    }
    void Stop() override {
        if (IsAcquiring()) {
            notes_.stoppedWithDocuments = app_.GetDocManager() != nullptr;
        }
        SimulatedBoard::Stop();
    }

private:
    CALYRAApp& app_;
    Notes& notes_;
};

TEST_F(LiveEMGMonitorTest, ClosingTheProgramStopsTheMonitorsBoardBeforeItsDocumentGoes) {
    CALYRAApp& app = live_->App();
    ExitWatchingBoard::Notes notes;
    app.AcquisitionInterface = std::make_unique<ExitWatchingBoard>(app, notes);
    Arm(MusclePreset());
    app.StartLiveEMG();
    ASSERT_TRUE(app.LiveEMGRunning);
    ASSERT_NE(app.LiveEMGDocument, nullptr);
    auto& board = dynamic_cast<ExitWatchingBoard&>(*app.AcquisitionInterface);
    board.AdvanceFrames(100);
    ASSERT_TRUE(board.IsAcquiring());

    live_.reset();
    EXPECT_TRUE(notes.stoppedWithDocuments);
    EXPECT_FALSE(notes.acquiringAtEnd);
    EXPECT_FALSE(notes.fileAtEnd);
}

} // namespace
