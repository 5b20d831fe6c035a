// The metronome: its table, the turning points and their sounds, the tick
// on the user-interface thread, a recording with a metronome from start to
// end, and the metronome window as drawn.

#include "tests/app/acquisition/RecordingTestSupport.h"

#include "app/acquisition/Metronome.h"
#include "app/acquisition/MetronomeSounds.h"
#include "app/settings/Preset.h"
#include "data/RawDataFile.h"
#include "platform/owl/Frame.h"
#include "platform/win/MultimediaTimer.h"
#include "tests/docview/core/TestRecordings.h"
#include "views/jva/MetronomeWindow.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using rectest::RecordingTest;

TEST(MetronomeTable, RisesFromZeroToTheAmplitudeAndBack) {
    std::array<float, 360> table{};
    calyra::FillMetronomeTable(table, 1.0);
    EXPECT_NEAR(table[0], 0.0f, 1e-6);
    EXPECT_NEAR(table[90], 0.5f, 1e-6);
    EXPECT_NEAR(table[180], 1.0f, 1e-6);
    EXPECT_NEAR(table[270], 0.5f, 1e-6);
    // The clench metronome peaks at a tenth.
    calyra::FillMetronomeTable(table, 0.1);
    EXPECT_NEAR(*std::max_element(table.begin(), table.end()), 0.1f, 1e-6);
}

TEST(MetronomeTurns, HalfWidthsFollowTheCycle) {
    EXPECT_EQ(calyra::MetronomeHalfWidth(1500), 12);
    EXPECT_EQ(calyra::MetronomeHalfWidth(2500), 7);
    EXPECT_EQ(calyra::MetronomeHalfWidth(0), 0);
}

TEST(MetronomeTurns, EachCycleSoundsTwiceAndStayingInAZoneSoundsOnce) {
    int state = 0;
    int sounds = 0;
    std::vector<int> states;
    // Two cycles in steps of 9 degrees, as a 1500 ms cycle sampled every 24 ms goes.
    for (int step = 0; step < 80; ++step) {
        const int phase = (step * 9) % 360;
        if (calyra::MetronomeTurnReached(phase, 12, state)) {
            ++sounds;
            states.push_back(state);
        }
    }
    EXPECT_EQ(sounds, 4);
    EXPECT_EQ(states, (std::vector<int>{1, 0, 1, 0}));
}

class MetronomeRecordingTest : public RecordingTest {
protected:
    TPreset& MetronomePreset(bool clench = false) {
        return AddPreset(151, "Open Close", [clench](TPreset& p) {
            p.SetTranslationData(true);
            p.SetChannel(4, ChannelRecord(1, 0, 1, "Vert"));
            p.SetChannel(5, ChannelRecord(0, 0, 1, "AP"));
            p.SetChannel(6, ChannelRecord(3, 0, 1, "Lat"));
            if (clench) {
                p.SetClenchMetronome(true);
            } else {
                p.SetMetronome(true);
            }
        });
    }
    // The tick of phase `phase`, as the timer hands it over.
    void Tick(int phase) {
        App->MetronomeLastPhase.store(phase);
        Send(calyra::kMsgMetronomeTick);
    }
    win::ManualTimerEvents Timers;
};

TEST_F(MetronomeRecordingTest, AMetronomeRecordingShowsTheCycleAndSoundsAtTheTurns) {
    TPreset& preset = MetronomePreset();
    SelectPatient();
    Arm(preset);
    for (const auto& box : Boxes->Boxes()) {
        ADD_FAILURE() << box.caption << ": " << box.text;
    }
    ASSERT_EQ(App->Mode, CALYRAApp::mdRealTime);
    EXPECT_EQ(App->RecordingFile->Metronome(), 1500);
    EXPECT_FALSE(App->MetronomeWithoutJawData);
    Command(108);
    ASSERT_TRUE(App->IsAcquiring());
    ASSERT_NE(App->MetronomeWindow, nullptr);
    ASSERT_NE(App->MetronomeThread, nullptr);
    ASSERT_NE(App->MetronomeWaves, nullptr);
    EXPECT_TRUE(App->MetronomeThread->IsRunning());
    EXPECT_EQ(App->MetronomeHalfWidth, 12);
    // Its child carries the program's own view icon.
    ASSERT_NE(App->MetronomeChild, nullptr);
    const QImage icon = App->MetronomeChild->GetWidget()->windowIcon().pixmap(32, 32).toImage();
    ASSERT_EQ(icon.width(), 32);
    EXPECT_EQ(icon.pixelColor(16, 5).rgb(), QColor(24, 86, 168).rgb());

    // The timer's tick stores the board's phase and posts 0x8017.
    Board->AdvanceMilliseconds(375); // a quarter of the cycle
    Timers.Advance(calyra::kMetronomePeriod);
    EXPECT_EQ(App->MetronomeLastPhase.load(), Board->MetronomePhase());
    Pump();
    EXPECT_NEAR(App->MetronomeWindow->GetPosition(), App->WaveTable[Board->MetronomePhase()], 1e-6);

    Tick(90);
    EXPECT_EQ(App->MetronomeDirection, 0);
    EXPECT_NEAR(App->MetronomeWindow->GetPosition(), 0.5f, 1e-3);
    Tick(175);
    Tick(178);
    EXPECT_EQ(App->MetronomeWaves->PlayCount(TMetronomeSounds::kMiddleWave), 1);
    Tick(200);
    EXPECT_EQ(App->MetronomeDirection, 1);
    Tick(355);
    EXPECT_EQ(App->MetronomeWaves->PlayCount(TMetronomeSounds::kStartWave), 1);
    Tick(400); // outside the cycle: nothing
    EXPECT_EQ(App->MetronomeDirection, 1);

    // The window mid-recording, with the arrow: the step reaches the window
    // through its own thread's queue.
    if (App->MetronomeWindow->FaceMode()) {
        App->MetronomeWindow->CmToggleFace();
    }
    App->MetronomeWindow->UpdateDisplay(ArrowUp, 0.75f);
    Pump();
    App->MetronomeWindow->UpdateWindow();
    const QImage* image = App->MetronomeWindow->GetBackBuffer();
    ASSERT_NE(image, nullptr);
    image->save(QString::fromStdString((OutputFolder() / "metronome-window.png").string()));
    const OWL::TRect client = App->MetronomeWindow->GetClientRect();
    ASSERT_GT(client.Height(), 20);
    // The arrow sits three quarters of the way down its travel.
    const TMetronomeWindow& window = *App->MetronomeWindow;
    EXPECT_EQ(window.ArrowPosition().y, window.ArrowTop() + static_cast<int>(0.75f * window.Travel()));
    EXPECT_GT(window.ArrowPosition().y, client.Height() / 2);

    // Restarting puts the metronome back to its start.
    Send(0x8005);
    EXPECT_EQ(App->MetronomeLastPhase.load(), 0);
    EXPECT_EQ(App->MetronomeSoundState, 0);

    Send(0x8004);
    EXPECT_EQ(App->MetronomeThread, nullptr);
    EXPECT_EQ(App->MetronomeWindow, nullptr);
    EXPECT_EQ(Timers.LiveCount(), 0);
    // A late tick after the end does nothing.
    Tick(180);
}

TEST_F(MetronomeRecordingTest, WithSoundOffTheWindowStillMoves) {
    App->MetronomeSound = 0;
    TPreset& preset = MetronomePreset();
    SelectPatient();
    Arm(preset);
    Command(108);
    Tick(170);
    Tick(175);
    EXPECT_EQ(App->MetronomeWaves->PlayCount(TMetronomeSounds::kMiddleWave), 0);
    EXPECT_GT(App->MetronomeWindow->GetPosition(), 0.9f);
}

TEST_F(MetronomeRecordingTest, AClenchMetronomeRecordsWithAFixedOpeningAndResetsIt) {
    TPreset& preset = MetronomePreset(true);
    SelectPatient();
    Arm(preset);
    EXPECT_EQ(App->RecordingFile->Metronome(), 2500);
    EXPECT_NEAR(*std::max_element(App->WaveTable.begin(), App->WaveTable.end()), 0.1f, 1e-6);
    App->MaxOpening = 50;
    App->LateralDeflection = 3;
    Command(108);
    Send(0x8004);
    EXPECT_EQ(App->MaxOpening, 0);
    EXPECT_EQ(App->LateralDeflection, 0);
}

TEST_F(MetronomeRecordingTest, WithoutATimerTheRecordingRunsAndEndsWithoutWaiting) {
    Timers.SetCapacity(0);
    TPreset& preset = MetronomePreset();
    SelectPatient();
    Arm(preset);
    Boxes->Clear();
    Command(108);
    ASSERT_TRUE(App->IsAcquiring());
    ASSERT_GE(Boxes->Count(), 1u);
    EXPECT_EQ(Boxes->Boxes().back().text, "No timer available");
    EXPECT_EQ(Boxes->Boxes().back().caption, "Metronome Error");
    EXPECT_FALSE(App->MetronomeThread->IsRunning());
    Board->AdvanceFrames(100);
    Send(0x8003);
    EXPECT_FALSE(App->IsAcquiring());
    EXPECT_EQ(App->MetronomeThread, nullptr);
}

// The metronome's window is an ordinary child: the user may close it, alone
// or with every view, while the recording goes on.
TEST_F(MetronomeRecordingTest, ClosingTheMetronomeWindowLeavesTheRecordingRunning) {
    for (bool closeAll : {false, true}) {
        SCOPED_TRACE(closeAll ? "close all views" : "the window's close box");
        TPreset& preset = MetronomePreset();
        SelectPatient();
        Arm(preset);
        Command(108);
        ASSERT_TRUE(App->RealTimeRunning);
        ASSERT_NE(App->MetronomeChild, nullptr);
        if (closeAll) {
            App->GetMainWindow()->SendMessage(WM_COMMAND, OWL::CM_CLOSECHILDREN);
        } else {
            App->MetronomeChild->SendMessage(WM_CLOSE);
        }
        Pump();
        EXPECT_EQ(App->MetronomeChild, nullptr);
        EXPECT_EQ(App->MetronomeWindow, nullptr);
        EXPECT_TRUE(App->RealTimeRunning);
        // The clicks go on without the window.
        Tick(175);
        Tick(178);
        EXPECT_EQ(App->MetronomeWaves->PlayCount(TMetronomeSounds::kMiddleWave), 1);
        Send(0x8005);
        Board->AdvanceFrames(100);
        Send(0x8004);
        EXPECT_FALSE(App->RealTimeRunning);
        EXPECT_EQ(App->MetronomeThread, nullptr);
    }
}

TEST(MetronomeSoundsTest, TheTwoClicksDifferAndPlayWithoutADevice) {
    docviewtest::EnsureQtApp();
    TMetronomeSounds sounds;
    EXPECT_FALSE(sounds.Samples(TMetronomeSounds::kStartWave).empty());
    EXPECT_NE(sounds.Samples(TMetronomeSounds::kStartWave), sounds.Samples(TMetronomeSounds::kMiddleWave));
    sounds.Play(TMetronomeSounds::kStartWave);
    sounds.Play(TMetronomeSounds::kStartWave);
    sounds.Play(TMetronomeSounds::kMiddleWave);
    EXPECT_EQ(sounds.PlayCount(TMetronomeSounds::kStartWave), 2);
    EXPECT_EQ(sounds.PlayCount(TMetronomeSounds::kMiddleWave), 1);
}

} // namespace
