// The start of a jaw-tracking recording on the simulated board (manual
// clock): the jaw tracker is zeroed first, with the teeth together or at
// rest by the preset; a cancelled zeroing still records. What counts as
// acquiring while the live EMG monitor of ZQV mode samples, and a paused
// ZQV recording restarted with a new zero.

#include "tests/app/acquisition/RecordingTestSupport.h"

#include "tests/app/acquisition/JawTrackerTestSupport.h"

#include "app/settings/Preset.h"
#include "data/RawDataFile.h"
#include "platform/owl/Frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using rectest::RecordingTest;

constexpr UINT kAbandon = 0x8004;
constexpr UINT kRestart = 0x8005;
constexpr UINT kPause = 0x8006;
constexpr UINT kResume = 0x8007;
constexpr UINT kStart = 108;

constexpr const char* kTeethTogether = "with teeth together.";
constexpr const char* kTeethAtRest = "with teeth at rest.";

// The jaw tracker's channels 1, 0 and 3 beside the preset's muscles.
void AddJaw(TPreset& preset) {
    preset.SetChannel(4, ChannelRecord(1, 0, 1, "Vert"));
    preset.SetChannel(5, ChannelRecord(0, 0, 1, "A/P"));
    preset.SetChannel(6, ChannelRecord(3, 0, 1, "Lat"));
    preset.SetTranslationData(true);
}

class RecordingZeroingTest : public RecordingTest {
protected:
    // Arms a jaw-tracking preset adjusted by `change` and starts it.
    void StartJawRecording(int id, const std::function<void(TPreset&)>& change) {
        TPreset& preset = AddPreset(id, "Jaw", [&](TPreset& p) {
            AddJaw(p);
            p.SetDisplayType('A');
            if (change) {
                change(p);
            }
        });
        SelectPatient();
        Arm(preset);
        ASSERT_EQ(App->Mode, CALYRAApp::mdRealTime);
        Command(kStart);
    }

    // The board fills the recording's own file at the preset's rate.
    void ExpectRecordingSamples() {
        ASSERT_TRUE(App->RealTimeRunning);
        ExpectBoardFillsTheRecording(1000, 100);
    }

    // A key pressed in the main window, through the message filter.
    void PressKey(UINT key) {
        MSG message{App->GetMainWindow()->GetHandle(), WM_KEYDOWN, key, 0};
        App->ProcessAppMsg(message);
    }

    static bool Shows(const std::string& prompt, const char* text) {
        return prompt.find(text) != std::string::npos;
    }
};

struct ZeroRowCase {
    const char* name;
    std::function<void(TPreset&)> change;
    bool zqv;
    bool together;
};

TEST_F(RecordingZeroingTest, TheJawIsZeroedWithTheTeethTogetherOrAtRestByThePreset) {
    const auto freeway = [](char display) {
        return [display](TPreset& p) {
            p.SetFreewaySpace(true);
            p.SetDisplayType(display);
        };
    };
    const ZeroRowCase cases[] = {
        {"range of motion", [](TPreset& p) { p.SetROM(true); }, false, true},
        {"freeway space shown as B", freeway('B'), false, false},
        {"freeway space shown as C", freeway('C'), false, false},
        {"freeway space shown as A", freeway('A'), false, true},
        {"freeway space with joint sounds",
         [](TPreset& p) {
             p.SetFreewaySpace(true);
             p.SetDisplayType('B');
             p.SetJointVibrations(true);
             p.SetClenchMetronome(true); // no maximum-opening form
         },
         false, true},
        {"ZQV TENS",
         [](TPreset& p) {
             p.SetMusclesA(false);
             p.SetMusclesB(true);
             p.SetJTTENS(true);
             p.SetFreewaySpace(true);
             p.SetDisplayType('B');
         },
         true, true},
    };
    int id = 160;
    for (const ZeroRowCase& c : cases) {
        SCOPED_TRACE(c.name);
        CalibrationPrompts.clear();
        App->ZQVMode = c.zqv;
        App->ShimbashiNumber = 20; // no Shimbashi form
        StartJawRecording(id++, c.change);
        ASSERT_EQ(CalibrationPrompts.size(), 1u) << "one prompt, cancelled";
        EXPECT_TRUE(Shows(CalibrationPrompts[0], c.together ? kTeethTogether : kTeethAtRest))
            << CalibrationPrompts[0];
        EXPECT_EQ(App->ZeroTeethTogether, c.together);
        EXPECT_TRUE(App->RealTimeRunning);
        Send(kAbandon);
        ASSERT_FALSE(App->RealTimeRunning);
    }
}

TEST_F(RecordingZeroingTest, OKZeroesTheAxesBeforeTheRecordingSamples) {
    CalibrationAnswers = {IDOK};
    StartJawRecording(170, {});
    ASSERT_EQ(CalibrationPrompts.size(), 1u);
    EXPECT_TRUE(Shows(CalibrationPrompts[0], kTeethTogether));
    EXPECT_TRUE(App->JawTrackerZeroed);
    EXPECT_TRUE(Boxes->Boxes().empty()) << "the simulated magnet passes its check";
    // A 12-bit board: every axis at 2048, the vertical one at 1024 with
    // the teeth together.
    int vertical = 0;
    int others = 0;
    for (int axis = 0; axis < 3; ++axis) {
        vertical += Board->AxisZero(axis) == 1024 ? 1 : 0;
        others += Board->AxisZero(axis) == 2048 ? 1 : 0;
    }
    EXPECT_EQ(vertical, 1);
    EXPECT_EQ(others, 2);
    ExpectRecordingSamples();
}

TEST_F(RecordingZeroingTest, ACancelledZeroingStillRecords) {
    StartJawRecording(171, {});
    ASSERT_EQ(CalibrationPrompts.size(), 1u);
    EXPECT_FALSE(App->JawTrackerZeroed);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NE(Board->AxisZero(axis), 1024) << "axis " << axis << " was not zeroed";
    }
    ExpectRecordingSamples();
    EXPECT_EQ(App->RecordingFile->SampleCount(), 100u);
}

TEST_F(RecordingZeroingTest, AFailedZeroAsksAgainUntilCancelled) {
    // The first OK finds an axis that does not zero; the second prompt is
    // cancelled and the recording starts without a confirmed zero.
    CalibrationAnswers = {IDOK};
    TPreset& preset = AddPreset(172, "Jaw", [](TPreset& p) {
        AddJaw(p);
        p.SetDisplayType('A');
    });
    SelectPatient();
    SimulatedBoard::AxisBehaviour failing;
    failing.Zero = SimulatedBoard::ZeroOutcome::FailsAndFlags;
    Board->InjectAxis(1, failing);
    Arm(preset);
    Command(kStart);
    ASSERT_EQ(CalibrationPrompts.size(), 2u);
    EXPECT_FALSE(App->JawTrackerZeroed);
    ASSERT_FALSE(Boxes->Boxes().empty());
    EXPECT_EQ(Boxes->Boxes()[0].caption, "EGN Calibration Error");
    EXPECT_EQ(Boxes->Boxes()[0].text.rfind("Check magnet alignment:", 0), 0u);
    ExpectRecordingSamples();
}

// ---------------------------------------------------------------------------
// What counts as acquiring while the live EMG monitor of ZQV mode samples

class MonitorAcquiringTest : public RecordingZeroingTest {
protected:
    void SetUp() override {
        RecordingZeroingTest::SetUp();
        App->ZQVMode = true;
    }
};

TEST_F(MonitorAcquiringTest, TheMonitorCountsAsAcquiringYetStartStaysUsable) {
    TPreset& preset = AddPreset(180, "Clench");
    SelectPatient();
    Arm(preset);
    ASSERT_TRUE(App->LiveEMGRunning);
    ASSERT_FALSE(App->RealTimeRunning);
    EXPECT_TRUE(App->IsAcquiring()) << "the monitor streams";
    EXPECT_TRUE(acquisitiontest::CommandEnabled(*App, kStart));
    EXPECT_TRUE(acquisitiontest::CommandEnabled(*App, 112)) << "Edit stops the monitor itself";

    // Without a recording, pause, resume and restart leave the monitor alone.
    RawDataFile* monitorFile = App->LiveEMGFile;
    for (UINT message : {kPause, kResume, kRestart}) {
        Send(message);
        EXPECT_FALSE(App->Paused);
        EXPECT_TRUE(App->LiveEMGRunning);
        EXPECT_EQ(Board->ConfiguredRate(), 250);
        const unsigned before = monitorFile->DataEnd();
        Board->AdvanceFrames(20);
        EXPECT_EQ(monitorFile->DataEnd(), before + 20 * static_cast<unsigned>(App->ChannelCount))
            << "message " << std::hex << message;
    }

    // Key S is routed only when nothing acquires: it starts nothing here.
    PressKey('S');
    Pump();
    EXPECT_FALSE(App->RealTimeRunning);

    // The menu's Start takes the interface from the monitor.
    Command(kStart);
    ASSERT_TRUE(App->RealTimeRunning);
    EXPECT_FALSE(App->LiveEMGRunning);
    EXPECT_TRUE(App->IsAcquiring());
    EXPECT_FALSE(acquisitiontest::CommandEnabled(*App, kStart));
    ExpectRecordingSamples();
}

// ---------------------------------------------------------------------------
// A paused ZQV recording restarted with a new zero stays paused

struct RecalibrateCase {
    const char* name;
    bool muscles; // the preset records muscles: the monitor samples while paused
    int answer;
};

TEST_F(MonitorAcquiringTest, RecalibratingAPausedRecordingKeepsItPausedWhateverTheAnswer) {
    int id = 190;
    for (const RecalibrateCase& c : {RecalibrateCase{"jaw alone, OK", false, IDOK},
                                     RecalibrateCase{"jaw alone, Cancel", false, IDCANCEL},
                                     RecalibrateCase{"jaw and muscles, OK", true, IDOK},
                                     RecalibrateCase{"jaw and muscles, Cancel", true, IDCANCEL}}) {
        SCOPED_TRACE(c.name);
        CalibrationAnswers.clear();
        CalibrationPrompts.clear();
        StartJawRecording(id++, [&](TPreset& p) {
            if (!c.muscles) {
                // The jaw alone, in the first slots.
                p.ClearChannels();
                p.SetChannel(0, ChannelRecord(1, 0, 1, "Vert"));
                p.SetChannel(1, ChannelRecord(0, 0, 1, "A/P"));
                p.SetChannel(2, ChannelRecord(3, 0, 1, "Lat"));
                p.SetMusclesA(false);
            }
        });
        ASSERT_TRUE(App->RealTimeRunning);
        Board->AdvanceFrames(300);
        Send(kPause);
        ASSERT_TRUE(App->Paused);
        EXPECT_EQ(App->LiveEMGRunning, c.muscles);

        // Space restarts the paused recording with a new zero.
        CalibrationAnswers = {IDCANCEL, c.answer};
        PressKey(VK_SPACE);
        ASSERT_EQ(CalibrationPrompts.size(), 2u) << "the start's prompt and the restart's";
        EXPECT_EQ(App->JawTrackerZeroed, c.answer == IDOK);
        EXPECT_EQ(App->RecordingFile->SampleCount(), 0u) << "written again from the start";
        EXPECT_TRUE(App->Paused);
        EXPECT_EQ(App->LiveEMGRunning, c.muscles);
        Board->AdvanceFrames(100);
        EXPECT_EQ(App->RecordingFile->SampleCount(), 0u) << "the paused recording waits";

        // Resuming records from the start.
        Send(kResume);
        EXPECT_FALSE(App->Paused);
        ExpectRecordingSamples();
        EXPECT_EQ(App->RecordingFile->SampleCount(), 100u);
        EXPECT_EQ(App->RecordingFile->NumberOfPauses(), 0);
        Send(kAbandon);
    }
}

} // namespace
