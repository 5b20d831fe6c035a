// Next and previous preset (commands 117 and 118, keys F9 and F8) in a
// running recording mode: the step's target by table, and the steps of the
// program on the simulated board, past both ends and during a recording.

#include "tests/app/acquisition/RecordingTestSupport.h"

#include "app/acquisition/PresetSequence.h"
#include "app/settings/Preset.h"
#include "data/RawDataFile.h"
#include "platform/owl/Frame.h"

#include <gtest/gtest.h>

namespace {

using calyra::kLeaveMode;
using calyra::kStay;
using calyra::PresetStepTarget;
using namespace rectest;

TEST(PresetStepTargetTest, StepsWithinTheOrderAndLeavesPastEitherEnd) {
    struct Case {
        int order;
        std::size_t offered;
        bool next;
        int target;
    };
    const Case cases[] = {
        {1, 3, true, 1},                                     // first: on to the second
        {2, 3, true, 2},                                     // on to the last
        {3, 3, true, kLeaveMode},                            // the last: F9 leaves the mode
        {3, 3, false, 1},                                    // back from the last
        {2, 3, false, 0},                                    // back to the first
        {1, 3, false, kLeaveMode},                           // the first: F8 leaves the mode
        {0, 3, false, kLeaveMode},                           // a preset outside the order
        {0, 3, true, 0},           {1, 1, true, kLeaveMode}, // the only preset
        {1, 1, false, kLeaveMode}, {1, 0, true, kLeaveMode}, // nothing offered
        {5, 0, false, kStay}, // an order the shorter list no longer holds
        {5, 3, false, kStay},      {5, 3, true, kLeaveMode},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PresetStepTarget(c.order, c.offered, c.next), c.target)
            << "order " << c.order << " of " << c.offered << (c.next ? " next" : " previous");
    }
}

class PresetSequenceTest : public RecordingTest {
protected:
    // Three presets offered in the order A, B, C; record mode.
    void SetUpSequence() {
        const char* names[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            TPreset& preset = AddPreset(151 + i, names[i]);
            preset.SetOrder(i + 1);
            Sequence.push_back(&preset);
        }
        SelectPatient();
        App->OrderedPresets = Sequence;
    }
    std::string Armed() const { return App->CurrentPreset ? App->CurrentPreset->GetName() : ""; }
    void Step(UINT command) {
        Command(command);
        Pump();
    }
    std::vector<TPreset*> Sequence;
};

TEST_F(PresetSequenceTest, F9AndF8StepThroughThePresetsAndLeavePastTheEnds) {
    SetUpSequence();
    Arm(*Sequence[0]);
    ASSERT_EQ(App->Mode, CALYRAApp::mdRealTime);

    Step(kNextPreset);
    EXPECT_EQ(Armed(), "B");
    Step(kNextPreset);
    EXPECT_EQ(Armed(), "C");
    EXPECT_EQ(App->GetMainWindow()->GetCaption(), std::string("Calyra - Record Mode [C]"));
    Step(kPreviousPreset);
    EXPECT_EQ(Armed(), "B");
    Step(kPreviousPreset);
    EXPECT_EQ(Armed(), "A");
    EXPECT_EQ(App->Mode, CALYRAApp::mdRealTime);

    // Back from the first: record mode with its preset bar again.
    Step(kPreviousPreset);
    EXPECT_EQ(App->Mode, CALYRAApp::mdRecord);
    EXPECT_NE(App->PresetBar, nullptr);
    // Outside a real-time mode the commands do nothing.
    Step(kNextPreset);
    EXPECT_EQ(App->Mode, CALYRAApp::mdRecord);

    // On from the last leaves as well (record mode read the stored presets
    // again).
    App->OrderedPresets = Sequence;
    Arm(*Sequence[2]);
    ASSERT_EQ(App->Mode, CALYRAApp::mdRealTime);
    Step(kNextPreset);
    EXPECT_EQ(App->Mode, CALYRAApp::mdRecord);
}

TEST_F(PresetSequenceTest, WithNothingOfferedAStepLeavesTheMode) {
    SetUpSequence();
    Arm(*Sequence[1]);
    ASSERT_EQ(App->Mode, CALYRAApp::mdRealTime);
    App->OrderedPresets.clear();
    Step(kNextPreset);
    EXPECT_EQ(App->Mode, CALYRAApp::mdRecord);
}

TEST_F(PresetSequenceTest, TheKeysStepLikeTheCommands) {
    SetUpSequence();
    Arm(*Sequence[1]);
    MSG key{App->GetMainWindow()->GetHandle(), WM_KEYDOWN, VK_F9, 0};
    EXPECT_TRUE(App->ProcessAppMsg(key));
    Pump();
    EXPECT_EQ(Armed(), "C");
    key.wParam = VK_F8;
    EXPECT_TRUE(App->ProcessAppMsg(key));
    Pump();
    EXPECT_EQ(Armed(), "B");
}

TEST_F(PresetSequenceTest, DuringARecordingOnlyZQVModeSteps) {
    SetUpSequence();
    Arm(*Sequence[1]);
    Command(kStart);
    ASSERT_TRUE(App->RealTimeRunning);
    Board->AdvanceFrames(100);

    // Outside ZQV mode the recording goes on with its preset.
    Step(kNextPreset);
    Step(kPreviousPreset);
    EXPECT_TRUE(App->RealTimeRunning);
    EXPECT_EQ(Armed(), "B");
    EXPECT_EQ(App->Mode, CALYRAApp::mdRealTime);
    Send(kAbandon);

    // In ZQV mode the step is taken, and the preset it lands on is armed
    // once nothing samples: while the recording samples the arming waits
    // for nothing and changes nothing.
    App->ZQVMode = true;
    Arm(*Sequence[1]);
    ASSERT_TRUE(App->LiveEMGRunning);
    Step(kNextPreset);
    EXPECT_EQ(Armed(), "C") << "the monitor samples, so the step is taken in ZQV mode";
    Command(kStart);
    ASSERT_TRUE(App->RealTimeRunning);
    Board->AdvanceFrames(100);
    Step(kPreviousPreset);
    EXPECT_TRUE(App->RealTimeRunning);
    EXPECT_EQ(Armed(), "C");
    EXPECT_EQ(App->RecordingFile->SampleCount(), 100u);
    Send(kAbandon);
}

} // namespace
